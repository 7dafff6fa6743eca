#include "platform/ui/accessibility/ItemAccessible.h"

#include "platform/ui/View.h"
#include "platform/ui/accessibility/Accessibility.h"

#include <QWidget>

namespace ui {

ItemAccessible::ItemAccessible(View& container, int index) : container_(&container), index_(index) {}

AccessibleItemContainer* ItemAccessible::items() const { return container_ ? accessibleItems(container_) : nullptr; }

bool ItemAccessible::isValid() const {
    AccessibleItemContainer* list = items();
    return list && index_ < list->accessibleItemCount();
}

QWindow* ItemAccessible::window() const {
    return container_ && container_->window() ? container_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* ItemAccessible::parent() const {
    return container_ ? QAccessible::queryAccessibleInterface(container_.data()) : nullptr;
}

QString ItemAccessible::text(QAccessible::Text t) const {
    AccessibleItemContainer* list = items();
    if (!list || !isValid()) return {};
    const AccessibleInfo info = list->accessibleItem(index_);
    if (t == QAccessible::Name) return QString::fromStdString(info.name);
    if (t == QAccessible::Description) return QString::fromStdString(info.description);
    if (t == QAccessible::Value) return QString::fromStdString(info.value);
    return {};
}

QRect ItemAccessible::rect() const {
    AccessibleItemContainer* list = items();
    if (!list || !isValid()) return {};
    const QRect local = list->accessibleItemRect(index_);
    if (local.isEmpty()) return {};
    return QRect(container_->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role ItemAccessible::role() const {
    AccessibleItemContainer* list = items();
    return list && isValid() ? list->accessibleItem(index_).role : QAccessible::NoRole;
}

QAccessible::State ItemAccessible::state() const {
    QAccessible::State s;
    AccessibleItemContainer* list = items();
    if (!list || !isValid()) {
        s.invalid = true;
        return s;
    }
    const AccessibleInfo info = list->accessibleItem(index_);
    s.focusable = !info.disabled;
    s.focused = container_->hasFocus() && list->accessibleFocusedItem() == index_;
    s.selectable = info.selectable;
    s.selected = info.selected;
    s.checkable = info.checkable;
    s.checked = info.checked;
    s.disabled = info.disabled;
    // An item of a list that is not on screen now.
    const QRect local = list->accessibleItemRect(index_);
    if (local.isEmpty() || !container_->rect().intersects(local)) s.offscreen = true;
    if (!container_->isVisible()) s.invisible = true;
    return s;
}

void* ItemAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList ItemAccessible::actionNames() const {
    AccessibleItemContainer* list = items();
    if (!list || !isValid() || list->accessibleItem(index_).disabled) return {};
    QStringList names{pressAction()};
    for (const std::string& title : list->accessibleItemActions(index_)) names << QString::fromStdString(title);
    return names;
}

void ItemAccessible::doAction(const QString& actionName) {
    AccessibleItemContainer* list = items();
    if (!list || !isValid()) return;
    if (actionName == pressAction()) list->activateAccessibleItem(index_);
    else list->performAccessibleItemAction(index_, actionName.toStdString());
}

}  // namespace ui
