/*
 * Lets a QAction carry a spoken name in a dynamic property, and gives such actions a menu-item
 * interface that is read by that name. make returns null for actions without the name, so Qt's own
 * interface stays in use for them. State, rect and the press read the live QAction and QMenu
 * through QPointers, so destroying either makes the entry invalid. focusFirstMenuEntry moves a
 * menu that just opened to its first usable entry after a delay and sends a Focus event for it.
 */
#include "platform/ui/accessibility/MenuEntryAccessible.h"

#include "platform/ui/accessibility/ReaderState.h"
#include "platform/ui/view/AccessibleEvents.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace ui {

namespace {

// Shared by setSpokenName, make and text; an empty value counts as no spoken name.
const char* const kSpokenNameProperty = "trevantoSpokenName";

}  // namespace

void setSpokenName(QAction& action, const std::string& name) {
    action.setProperty(kSpokenNameProperty, QString::fromStdString(name));
}

void focusFirstMenuEntry(QMenu& menu) {
    // A moment after it opened: the desktop's keyboard grab for the menu reaches a reader as the
    // window's activation, which it says after a focus told before it, over the entry.
    constexpr int kGrabSettleMs = 150;
    QTimer::singleShot(kGrabSettleMs, &menu, [menu = QPointer<QMenu>(&menu)] {
        // If the menu was closed, destroyed, or already got an active action from the keys or the
        // pointer in the meantime, the choice made stays.
        if (!menu || !menu->isVisible() || menu->activeAction()) return;
        const QList<QAction*> entries = menu->actions();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            QAction* entry = entries[i];
            // Separators, disabled entries and hidden entries are passed over; if none remains,
            // nothing is focused.
            if (entry->isSeparator() || !entry->isEnabled() || !entry->isVisible()) continue;
            menu->setActiveAction(entry);
            QAccessibleEvent focus(menu.data(), QAccessible::Focus);
            // The child index is the entry's position among all of the menu's actions, separators
            // included: an entry after one separator is child 1.
            focus.setChild(static_cast<int>(i));
            sendAccessibleEvent(focus);
            return;
        }
    });
}

MenuEntryAccessible::MenuEntryAccessible(QAction& action, QMenu& menu) : action_(&action), menu_(&menu) {}

QAccessibleInterface* MenuEntryAccessible::make(QObject* object) {
    auto* action = qobject_cast<QAction*>(object);
    if (!action || action->property(kSpokenNameProperty).toString().isEmpty()) return nullptr;
    // The menu the entry is in (the one that made it).
    for (QObject* up = action->parent(); up; up = up->parent())
        if (auto* menu = qobject_cast<QMenu*>(up); menu && menu->actions().contains(action)) return new MenuEntryAccessible(*action, *menu);
    return nullptr;
}

bool MenuEntryAccessible::isValid() const { return action_ && menu_; }

QObject* MenuEntryAccessible::object() const { return action_; }

QWindow* MenuEntryAccessible::window() const { return menu_ ? menu_->windowHandle() : nullptr; }

QAccessibleInterface* MenuEntryAccessible::parent() const {
    return menu_ ? QAccessible::queryAccessibleInterface(menu_.data()) : nullptr;
}

QString MenuEntryAccessible::text(QAccessible::Text t) const {
    if (!action_) return {};
    if (t == QAccessible::Name) return action_->property(kSpokenNameProperty).toString();
    return {};
}

QRect MenuEntryAccessible::rect() const {
    if (!action_ || !menu_) return {};
    const QRect local = menu_->actionGeometry(action_);
    // actionGeometry is in the menu's coordinates and is mapped to the screen.
    return QRect(menu_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State MenuEntryAccessible::state() const {
    QAccessible::State s;
    if (!action_ || !menu_) {
        s.invalid = true;
        return s;
    }
    s.focusable = action_->isEnabled();
    s.focused = menu_->activeAction() == action_;
    s.disabled = !action_->isEnabled();
    s.checkable = action_->isCheckable();
    s.checked = action_->isChecked();
    // Hidden when either the menu or the entry itself is not visible.
    s.invisible = !menu_->isVisible() || !action_->isVisible();
    return s;
}

void* MenuEntryAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList MenuEntryAccessible::actionNames() const {
    if (!action_ || !action_->isEnabled()) return {};
    return {pressAction()};
}

void MenuEntryAccessible::doAction(const QString& actionName) {
    // A reader acts for the user.
    if (ReaderState* state = ReaderState::current()) state->userActed();
    if (!action_ || !action_->isEnabled() || actionName != pressAction()) return;
    // Hiding the menu may destroy the action, so it is kept in a QPointer and triggered only if it
    // still exists.
    const QPointer<QAction> action = action_;
    if (menu_) menu_->hide();
    if (action) action->trigger();
}

}  // namespace ui
