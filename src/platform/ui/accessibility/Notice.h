#pragma once

#include "platform/ui/view/ChildlessAccessible.h"

#include <QAccessible>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace ui {

// A short text said to the screen reader (`announce`): a notification of the window that is
// in no view and takes no focus, shown as it is told. Each text is an object of its own, so a
// reader never takes a new text for an old one it knows; the last few are kept for a reader
// that asks after them, older ones are dropped.
class Notice : public ChildlessAccessible {
public:
    // Registered with Qt's accessibility, which owns it.
    static QAccessibleInterface* make(QWidget& from, QString text);

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override;

private:
    Notice(QWidget& from, QString text);
    QPointer<QWidget> window_;
    QString text_;
};

}  // namespace ui
