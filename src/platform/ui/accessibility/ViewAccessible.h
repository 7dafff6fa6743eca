#pragma once

#include "platform/ui/view/AccessibleInfo.h"

#include <QAccessibleWidget>

#include <map>

namespace ui {

class View;

// A view as Qt's accessibility (and so AT-SPI) sees it: role, name, value, states and actions
// from `View::accessibleInfo`; its children are the views a screen reader should meet, in
// reading order. Plain containers (unnamed, role client) are left out and their children stand
// in their place; a list's children are its items by index (the cell's view when it is on
// screen); while a sheet or an alert is up, the window shows only it and what stands above it.
class ViewAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ViewAccessible(View* view);
    ~ViewAccessible() override;

    View* view() const;
    // The view's own description, with what its list says of it when it shows an item.
    AccessibleInfo info() const;

    QAccessible::Role role() const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QAccessibleInterface* parent() const override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

private:
    void setValueBySteps(double value);
    // The item interface of a list's item that has no view on screen, made on first use.
    QAccessibleInterface* itemInterface(int index) const;
    mutable std::map<int, QAccessible::Id> items_;
};

// The views (and foreign widgets that take the focus, such as a text field's editor) a screen
// reader meets below `parent`, in reading order, plain containers left out.
std::vector<QWidget*> accessibleChildren(QWidget& parent);

// A widget the tree leaves out: a plain container (its children stand in its place) or a widget
// that is no view and takes no focus (drawing only, or a native container such as the video's).
// What happens to it is not told to a reader: it would meet an unnamed object with no place.
bool leftOutOfTree(QWidget& widget);

// A name as a screen reader should say it: line breaks as pauses, no back chevron, a decimal
// number with its comma ("6,4").
QString spokenText(QString text);

}  // namespace ui
