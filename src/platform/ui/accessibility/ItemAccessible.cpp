/*
 * Presents one item of a container view to Qt's accessibility by its index, resolving everything
 * again on each query. While a cell view shows the item, its texts, role, children and base state
 * come from that cell's interface. Otherwise they come from the container's AccessibleInfo for the
 * index. The key, or failing that the name, captured at construction lets showsSameItem tell
 * whether the index now holds another item. Actions are a press plus the item's named actions,
 * routed back to the container, and each one is counted in ReaderState as an act of the user.
 */
#include "platform/ui/accessibility/ItemAccessible.h"

#include "platform/ui/accessibility/ReaderState.h"
#include "platform/ui/view/View.h"
#include "platform/ui/accessibility/Accessibility.h"
#include "platform/ui/accessibility/ViewAccessible.h"

#include <QWidget>

namespace ui {

// The key, when the container offers one, and the name are taken now so that showsSameItem can
// compare against them later; an empty key makes that comparison fall back to the name.
ItemAccessible::ItemAccessible(View& container, int index) : container_(&container), index_(index) {
    if (AccessibleItemContainer* list = items()) key_ = list->accessibleItemKey(index_);
    name_ = text(QAccessible::Name);
}

// Null once the container view is destroyed, since the QPointer clears, or when the container has
// no item list.
AccessibleItemContainer* ItemAccessible::items() const { return container_ ? accessibleItems(container_) : nullptr; }

bool ItemAccessible::isValid() const {
    AccessibleItemContainer* list = items();
    return list && index_ < list->accessibleItemCount();
}

bool ItemAccessible::showsSameItem() const {
    if (!isValid()) return false;
    // An item with a key is that item while the key stays, whatever it says meanwhile.
    if (!key_.empty()) return items()->accessibleItemKey(index_) == key_;
    // An item away from the screen may have no name of its own (a grid's poster): it says
    // nothing against being the same item.
    const QString name = text(QAccessible::Name);
    // An item made while it had no name adopts the first name it shows, so later names are
    // compared with that one.
    if (name_.isEmpty()) name_ = name;
    // Example: with "Dune" kept, a current name of "" or "Dune" gives true, and "Alien" gives
    // false.
    return name.isEmpty() || name == name_;
}

QAccessibleInterface* ItemAccessible::cell() const {
    AccessibleItemContainer* list = items();
    if (!list || !isValid()) return nullptr;
    View* view = list->accessibleItemView(index_);
    // Null while no view shows the index, for example when it is scrolled out of the list.
    return view ? QAccessible::queryAccessibleInterface(view) : nullptr;
}

QWindow* ItemAccessible::window() const {
    return container_ && container_->window() ? container_->window()->windowHandle() : nullptr;
}

// The parent is the container's interface, not the parent of whatever cell shows the item.
QAccessibleInterface* ItemAccessible::parent() const {
    return container_ ? QAccessible::queryAccessibleInterface(container_.data()) : nullptr;
}

QAccessibleInterface* ItemAccessible::child(int index) const {
    QAccessibleInterface* shown = cell();
    // The item has children only while a cell shows it: 0 children and index -1 otherwise.
    return shown ? shown->child(index) : nullptr;
}

int ItemAccessible::childCount() const {
    QAccessibleInterface* shown = cell();
    return shown ? shown->childCount() : 0;
}

int ItemAccessible::indexOfChild(const QAccessibleInterface* child) const {
    QAccessibleInterface* shown = cell();
    return shown ? shown->indexOfChild(child) : -1;
}

QString ItemAccessible::text(QAccessible::Text t) const {
    AccessibleItemContainer* list = items();
    if (!list || !isValid()) return {};
    // A shown cell's text wins; only without one are Name and Description passed through
    // spokenText, and Value is returned as it is.
    if (QAccessibleInterface* shown = cell()) return shown->text(t);
    const AccessibleInfo info = list->accessibleItem(index_);
    if (t == QAccessible::Name) return spokenText(QString::fromStdString(info.name));
    if (t == QAccessible::Description) return spokenText(QString::fromStdString(info.description));
    if (t == QAccessible::Value) return QString::fromStdString(info.value);
    return {};
}

QRect ItemAccessible::rect() const {
    AccessibleItemContainer* list = items();
    if (!list || !isValid()) return {};
    const QRect local = list->accessibleItemRect(index_);
    // An item with no rect in the container has no place on screen and reports an empty rect.
    if (local.isEmpty()) return {};
    return QRect(container_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role ItemAccessible::role() const {
    AccessibleItemContainer* list = items();
    if (!list || !isValid()) return QAccessible::NoRole;
    if (QAccessibleInterface* shown = cell()) return shown->role();
    return list->accessibleItem(index_).role;
}

QAccessible::State ItemAccessible::state() const {
    QAccessible::State s;
    AccessibleItemContainer* list = items();
    if (!list || !isValid()) {
        s.invalid = true;
        return s;
    }
    // The cell's state is the base, and the item's info then overrides focus and disabled, while
    // selection and check flags are OR-ed so either side can set them.
    if (QAccessibleInterface* shown = cell()) s = shown->state();
    const AccessibleInfo info = list->accessibleItem(index_);
    s.focusable = !info.disabled;
    // Focused only while the container itself has the keyboard focus and names this index as its
    // focused item.
    s.focused = container_->hasFocus() && list->accessibleFocusedItem() == index_;
    s.selectable = s.selectable || info.selectable;
    s.selected = s.selected || info.selected;
    s.checkable = s.checkable || info.checkable;
    s.checked = s.checked || info.checked;
    s.disabled = info.disabled;
    // An item of a list that is not on screen now.
    const QRect local = list->accessibleItemRect(index_);
    QAccessibleInterface* shownList = QAccessible::queryAccessibleInterface(container_.data());
    // Offscreen when the item has no rect, lies outside the container's own rect, or the container
    // is itself offscreen.
    s.offscreen = local.isEmpty() || !container_->rect().intersects(local) || (shownList && shownList->state().offscreen);
    s.invisible = !container_->isVisible() || s.offscreen;
    return s;
}

void* ItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList ItemAccessible::actionNames() const {
    AccessibleItemContainer* list = items();
    // A disabled item offers no actions at all.
    if (!list || !isValid() || list->accessibleItem(index_).disabled) return {};
    QStringList names{pressAction()};
    for (const std::string& title : list->accessibleItemActions(index_)) names << QString::fromStdString(title);
    return names;
}

void ItemAccessible::doAction(const QString& actionName) {
    // A reader acts for the user.
    if (ReaderState* state = ReaderState::current()) state->userActed();
    AccessibleItemContainer* list = items();
    if (!list || !isValid()) return;
    // The press activates the item; any other name goes to the container as a custom action title.
    if (actionName == pressAction()) list->activateAccessibleItem(index_);
    else list->performAccessibleItemAction(index_, actionName.toStdString());
}

}  // namespace ui
