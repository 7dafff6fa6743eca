#pragma once

#include "platform/ui/view/ChildlessAccessible.h"

#include <QAccessible>
#include <QPointer>

#include <string>

class QAction;
class QMenu;

namespace ui {

// What a screen reader says for an entry of a menu, when the entry's text alone says too little
// (the tracks menu's "Español" under "Audio" and again under "Subtítulos": "Audio: Español").
void setSpokenName(QAction& action, const std::string& name);

// A menu that just opened for a screen reader: its first entry it can act on takes the keys'
// place and is the focus a reader hears (Qt tells a menu's opening to no reader), as a menu
// opened from the keyboard starts on its first entry; a moment later, once the menu has the
// keyboard, unless the keys or the pointer already chose an entry.
void focusFirstMenuEntry(QMenu& menu);

// An entry of a menu that has a spoken name (`setSpokenName`): a menu item read by that name,
// with the entry's states (checked, focused as the keys move over it) and its press. Made by the
// UI layer's factory in place of Qt's own menu item.
class MenuEntryAccessible : public ChildlessAccessible, public QAccessibleActionInterface {
public:
    // The entry's interface when it has a spoken name, else null (Qt's own is used).
    static QAccessibleInterface* make(QObject* object);

    bool isValid() const override;
    QObject* object() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::MenuItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    MenuEntryAccessible(QAction& action, QMenu& menu);
    QPointer<QAction> action_;
    QPointer<QMenu> menu_;
};

}  // namespace ui
