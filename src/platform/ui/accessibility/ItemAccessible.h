#pragma once

#include <QAccessible>
#include <QPointer>

#include <string>

namespace ui {

class View;
class AccessibleItemContainer;

// One item of a list, the tab bar or a section control, by its index: read from its container,
// and, while a cell of the list shows it on screen, from that cell (its texts name it, its
// controls are its children). The cell itself is never the item: lists hand their cells to
// other items as they scroll.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemAccessible(View& container, int index);

    int index() const { return index_; }
    View* container() const { return container_; }
    // Still the item it was made for: the same key, or without one the same name, at its index
    // (a list that scrolled or reloaded may show another item there).
    bool showsSameItem() const;

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    AccessibleItemContainer* items() const;
    // The interface of the cell that shows the item now, or null.
    QAccessibleInterface* cell() const;
    QPointer<View> container_;
    int index_;
    std::string key_;
    mutable QString name_;
};

}  // namespace ui
