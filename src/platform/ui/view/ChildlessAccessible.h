#pragma once

#include <QAccessible>

namespace ui {

// What a screen reader reads of an object with no children whose text is not set from outside
// (a notice, a menu entry): Qt's questions about children and text changes, answered once.
class ChildlessAccessible : public QAccessibleInterface {
public:
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}
};

}  // namespace ui
