#pragma once

#include <QAccessible>
#include <QPointer>

namespace ui {

class View;
class AccessibleItemContainer;

// One item of a list, the tab bar or a section control that has no view of its own on screen
// (a tab, a segment, a grid's item scrolled away): read from its container by index.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ItemAccessible(View& container, int index);

    int index() const { return index_; }
    View* container() const { return container_; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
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
    QPointer<View> container_;
    int index_;
};

}  // namespace ui
