#include "platform/ui/accessibility/ViewAccessible.h"

#include "platform/ui/controls/Control.h"
#include "platform/ui/focus/KeyboardHold.h"
#include "platform/ui/view/View.h"
#include "platform/ui/accessibility/Accessibility.h"
#include "platform/ui/accessibility/ItemAccessible.h"
#include "platform/ui/accessibility/ReaderNotices.h"
#include "platform/ui/accessibility/ReaderState.h"

#include <QApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

const QString kPress = QAccessibleActionInterface::pressAction();
const QString kIncrease = QAccessibleActionInterface::increaseAction();
const QString kDecrease = QAccessibleActionInterface::decreaseAction();

QString qtext(const std::string& text) { return QString::fromStdString(text); }

// Shown and not faded out: a hidden view, or one whose alpha leaves it unseen (an alert on its
// way out), is not read.
bool shownToReader(const QWidget& widget) {
    if (widget.isHidden() || widget.isWindow()) return false;
    if (const auto* view = qobject_cast<const View*>(&widget)) return !view->isHidden() && view->alpha() >= 0.01;
    return true;
}

// A widget that is no view (the editor of a text field) is read when it takes the focus; the
// others (the focus ring, scroll indicators) are drawing only.
bool foreignControl(const QWidget& widget) { return widget.focusPolicy() != Qt::NoFocus; }

bool hasForeignControl(const QWidget& widget) {
    for (QObject* object : widget.children())
        if (auto* w = qobject_cast<QWidget*>(object); w && !qobject_cast<View*>(w) && foreignControl(*w)) return true;
    return false;
}

// A plain container: nothing of its own to read, its children stand in its place.
bool leftOut(const View& view, const AccessibleInfo& info) {
    return (info.role == QAccessible::Client || info.role == QAccessible::Graphic || info.role == QAccessible::Heading) &&
           info.name.empty() &&
           !accessibleItems(const_cast<View*>(&view)) &&
           !hasForeignControl(view);
}

// The children in reading order: by rows, top to bottom (a child whose top lies above the middle
// of a row's first child belongs to that row), left to right within a row.
void sortByReading(std::vector<QWidget*>& children) {
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
    for (std::size_t start = 0; start < children.size();) {
        const int middle = children[start]->geometry().center().y();
        std::size_t end = start + 1;
        while (end < children.size() && children[end]->geometry().top() < middle) ++end;
        std::stable_sort(children.begin() + static_cast<std::ptrdiff_t>(start), children.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const QWidget* a, const QWidget* b) { return a->geometry().left() < b->geometry().left(); });
        start = end;
    }
}

// A window's children a screen reader may reach: from the topmost that covers what lies
// behind it (a presented screen, an alert, a sheet) upwards, else all of them.
std::vector<QWidget*> uncoveredChildren(QWidget& window) {
    std::vector<QWidget*> children;
    for (QObject* object : window.children())
        if (auto* w = qobject_cast<QWidget*>(object); w && shownToReader(*w)) children.push_back(w);
    for (std::size_t i = children.size(); i-- > 0;) {
        auto* view = qobject_cast<View*>(children[i]);
        if (view && view->accessibleInfo().modal) {
            children.erase(children.begin(), children.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    return children;
}

bool isText(QAccessible::Role role) { return role == QAccessible::StaticText || role == QAccessible::Heading; }

// A text an alert or a sheet around it already says as its title or message: read once, with
// the alert.
bool saidByAlert(const QWidget& widget, const std::string& text) {
    for (const QWidget* p = widget.parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (const auto* view = qobject_cast<const View*>(p)) {
            const AccessibleInfo info = view->accessibleInfo();
            if (info.role == QAccessible::AlertMessage || info.role == QAccessible::Dialog)
                return text == info.name || text == info.description;
        }
    return false;
}

// Wholly outside what its ancestors show (scrolled away, beyond the window's edge).
bool clippedAway(const QWidget& widget) {
    QRect shown = widget.rect();
    for (const QWidget* at = &widget; !at->isWindow() && at->parentWidget(); at = at->parentWidget()) {
        shown.translate(at->pos());
        shown &= at->parentWidget()->rect();
        if (shown.isEmpty()) return true;
    }
    return shown.isEmpty();
}

void collect(QWidget& parent, bool controlsOnly, std::vector<QWidget*>& out) {
    std::vector<QWidget*> children;
    if (parent.isWindow()) {
        children = uncoveredChildren(parent);
    } else {
        for (QObject* object : parent.children())
            if (auto* w = qobject_cast<QWidget*>(object); w && shownToReader(*w)) children.push_back(w);
    }
    sortByReading(children);
    for (QWidget* child : children) {
        auto* view = qobject_cast<View*>(child);
        if (!view) {
            if (foreignControl(*child)) out.push_back(child);
            continue;
        }
        const AccessibleInfo info = view->accessibleInfo();
        if (leftOut(*view, info)) {
            collect(*child, controlsOnly, out);
            continue;
        }
        if (controlsOnly && (isText(info.role) || info.role == QAccessible::Graphic)) continue;
        if (info.role == QAccessible::StaticText && saidByAlert(*child, info.name)) continue;
        out.push_back(child);
    }
}

// The list that shows this view as one of its items, and the item's index.
std::pair<View*, int> listShowing(const View& view) {
    auto* parent = qobject_cast<View*>(view.parentWidget());
    if (AccessibleItemContainer* items = accessibleItems(parent))
        if (const int index = items->accessibleIndexOfView(view); index >= 0) return {parent, index};
    return {nullptr, -1};
}

// What the cell's labels say, in reading order, joined: a poster's title, rating and year.
std::string contentText(QWidget& widget) {
    std::vector<QWidget*> children;
    for (QObject* object : widget.children())
        if (auto* w = qobject_cast<QWidget*>(object); w && shownToReader(*w)) children.push_back(w);
    sortByReading(children);
    std::string text;
    for (QWidget* child : children) {
        auto* view = qobject_cast<View*>(child);
        if (!view) continue;
        const AccessibleInfo info = view->accessibleInfo();
        std::string part;
        if (isText(info.role) || info.role == QAccessible::Graphic) part = info.name;
        else if (leftOut(*view, info)) part = contentText(*child);
        if (part.empty()) continue;
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}

// A control that says nothing of itself (a switch, a picker, a list, a section control) is named
// by the text that stands before it in reading order among its siblings: the caption above a
// picker, the section's title above a grid. A section control without one stays a page tab
// list whose segments carry the names.
bool namedByCaption(QAccessible::Role role) {
    return role == QAccessible::CheckBox || role == QAccessible::ComboBox || role == QAccessible::Slider ||
           role == QAccessible::ProgressBar || role == QAccessible::List || role == QAccessible::PageTabList;
}

std::string captionBefore(const QWidget& widget) {
    QWidget* parent = widget.parentWidget();
    if (!parent) return {};
    std::vector<QWidget*> siblings;
    for (QObject* object : parent->children())
        if (auto* w = qobject_cast<QWidget*>(object); w && (w == &widget || shownToReader(*w))) siblings.push_back(w);
    sortByReading(siblings);
    std::string caption;
    for (QWidget* sibling : siblings) {
        if (sibling == &widget) return caption;
        if (auto* view = qobject_cast<View*>(sibling)) {
            const AccessibleInfo info = view->accessibleInfo();
            // A caption is a few words (a synopsis above a list names nothing).
            constexpr int kLongestCaption = 60;
            if (isText(info.role))
                caption = QString::fromStdString(info.name).size() <= kLongestCaption ? info.name : std::string();
            else if (info.role != QAccessible::Client && info.role != QAccessible::Graphic) caption.clear();
        }
    }
    return {};
}

// The button the ring marks on the alert or sheet that holds the keyboard (it has the focus).
bool isMarkedButton(QWidget& widget) {
    QWidget* window = widget.window();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (!focus || focus == &widget || !focus->isAncestorOf(&widget) || !KeyboardHold::isHeldIn(*window)) return false;
    return markedButtonIn(*focus) == &widget;
}

}  // namespace

QString spokenText(QString text) {
    // A line break reads as a pause; the chevron of a back button ("‹ Catálogo") not at all.
    text.replace(QRegularExpression(QStringLiteral("\\s*\\n+\\s*")), QStringLiteral(", "));
    text.remove(QRegularExpression(QStringLiteral("^[\u2039\u00ab]\\s*|\\s*[\u203a\u00bb]$")));
    // A dot that separates parts of a line ("Serie · 3x01 · Título") is a pause too.
    text.replace(QRegularExpression(QStringLiteral("\\s+\u00b7\\s+")), QStringLiteral(", "));
    // A decimal number as it is said in Spanish: "6,4", not "6 punto 4" (a point before three
    // digits groups thousands: "1.234" stays).
    text.replace(QRegularExpression(QStringLiteral("(\\d)\\.(\\d{1,2})(?!\\d)")), QStringLiteral("\\1,\\2"));
    return text.trimmed();
}

bool leftOutOfTree(QWidget& widget) {
    if (widget.isWindow()) return false;
    if (auto* view = qobject_cast<View*>(&widget)) return leftOut(*view, view->accessibleInfo());
    return !foreignControl(widget) && qobject_cast<View*>(widget.parentWidget()) != nullptr;
}

std::vector<QWidget*> accessibleChildren(QWidget& parent) {
    std::vector<QWidget*> out;
    bool controlsOnly = false;
    if (auto* view = qobject_cast<View*>(&parent)) controlsOnly = view->accessibleInfo().namedByContent;
    collect(parent, controlsOnly, out);
    return out;
}

ViewAccessible::ViewAccessible(View* view) : QAccessibleWidget(view) {}

ViewAccessible::~ViewAccessible() {
    for (const auto& [index, id] : items_) QAccessible::deleteAccessibleInterface(id);
}

View* ViewAccessible::view() const { return static_cast<View*>(widget()); }

AccessibleInfo ViewAccessible::info() const {
    View* v = view();
    AccessibleInfo own = v->accessibleInfo();
    const auto [list, index] = listShowing(*v);
    AccessibleInfo item = list ? accessibleItems(list)->accessibleItem(index) : AccessibleInfo();
    // A list that names its item (a calendar's day: its date and titles) says more than the
    // cell's texts (the day's number).
    if (own.name.empty()) own.name = item.name;
    if (own.namedByContent && own.name.empty()) own.name = contentText(*v);
    if (own.name.empty() && namedByCaption(own.role)) own.name = captionBefore(*v);
    if (!list) return own;
    item.name = own.name;
    if (!own.description.empty()) item.description = own.description;
    if (item.value.empty()) item.value = own.value;
    item.namedByContent = true;
    return item;
}

QAccessible::Role ViewAccessible::role() const { return info().role; }

QString ViewAccessible::text(QAccessible::Text t) const {
    const AccessibleInfo i = info();
    switch (t) {
    case QAccessible::Name:
        return spokenText(qtext(i.name));
    case QAccessible::Description:
        return spokenText(qtext(i.description));
    case QAccessible::Value:
        if (!i.value.empty()) return qtext(i.value);
        if (i.range) return QString::number(i.range->value);
        return {};
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State ViewAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    View* v = view();
    const AccessibleInfo i = info();
    if (i.disabled) {
        s.disabled = true;
        s.focusable = false;
    }
    if (!shownToReader(*v) && !v->isWindow()) s.invisible = true;
    else if (!v->isWindow() && clippedAway(*v)) s.offscreen = true;
    // An alert or a sheet that is up is the window a reader is in (not one more dialog
    // beside the focus).
    if (i.modal && (i.role == QAccessible::AlertMessage || i.role == QAccessible::Dialog) && !s.invisible) s.active = true;
    s.checkable = i.checkable;
    s.checked = i.checked;
    s.selectable = i.selectable;
    s.selected = i.selected;
    s.modal = i.modal;
    if (const auto [list, index] = listShowing(*v); list) {
        s.focusable = true;
        s.focused = list->hasFocus() && accessibleItems(list)->accessibleFocusedItem() == index;
    }
    // The button an alert or a sheet that holds the keyboard marks (Return presses it) is the
    // focus, not the alert around it (a reader that starts now looks for the one focused).
    if (qobject_cast<Control*>(v) && isMarkedButton(*v)) {
        s.focusable = true;
        s.focused = true;
    } else if (s.focused && KeyboardHold::isHeldIn(*v->window()) && markedButtonIn(*v)) {
        s.focused = false;
    }
    return s;
}

QAccessibleInterface* ViewAccessible::parent() const {
    View* v = view();
    if (v->isWindow()) return QAccessible::queryAccessibleInterface(qApp);
    if (const auto [list, index] = listShowing(*v); list) return QAccessible::queryAccessibleInterface(list);
    for (QWidget* p = v->parentWidget(); p; p = p->parentWidget()) {
        auto* pv = qobject_cast<View*>(p);
        // A control of a list's cell belongs to the item the cell shows.
        if (pv)
            if (const auto [list, index] = listShowing(*pv); list) return QAccessible::queryAccessibleInterface(list)->child(index);
        if (p->isWindow() || !pv || !leftOut(*pv, pv->accessibleInfo())) return QAccessible::queryAccessibleInterface(p);
    }
    return QAccessible::queryAccessibleInterface(qApp);
}

int ViewAccessible::childCount() const {
    if (AccessibleItemContainer* items = accessibleItems(view())) return items->accessibleItemCount();
    return static_cast<int>(accessibleChildren(*view()).size());
}

QAccessibleInterface* ViewAccessible::itemInterface(int index) const {
    // One object per item: the same index showing another item (a grid scrolled and reloaded,
    // the calendar's next month) is a new object, so a reader never takes it for the old one.
    if (auto found = items_.find(index); found != items_.end()) {
        auto* iface = static_cast<ItemAccessible*>(QAccessible::accessibleInterface(found->second));
        if (iface && iface->showsSameItem()) return iface;
        if (iface) QAccessible::deleteAccessibleInterface(found->second);
        items_.erase(found);
    }
    auto* iface = new ItemAccessible(*view(), index);
    items_[index] = QAccessible::registerAccessibleInterface(iface);
    return iface;
}

QAccessibleInterface* ViewAccessible::child(int index) const {
    if (index < 0) return nullptr;
    if (AccessibleItemContainer* items = accessibleItems(view())) {
        if (index >= items->accessibleItemCount()) return nullptr;
        return itemInterface(index);
    }
    const auto children = accessibleChildren(*view());
    if (index >= static_cast<int>(children.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
}

int ViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) return -1;
    if (AccessibleItemContainer* items = accessibleItems(view())) {
        if (auto* cell = qobject_cast<View*>(child->object())) return items->accessibleIndexOfView(*cell);
        if (const auto* item = dynamic_cast<const ItemAccessible*>(child); item && item->container() == view()) return item->index();
        for (const auto& [index, id] : items_)
            if (QAccessible::accessibleInterface(id) == child) return index;
        return -1;
    }
    const auto children = accessibleChildren(*view());
    const auto found = std::find(children.begin(), children.end(), child->object());
    return found == children.end() ? -1 : static_cast<int>(found - children.begin());
}

QAccessibleInterface* ViewAccessible::focusChild() const {
    if (AccessibleItemContainer* items = accessibleItems(view()); items && view()->hasFocus())
        if (const auto focused = items->accessibleFocusedItem()) return child(*focused);
    if (view()->hasFocus() && KeyboardHold::isHeldIn(*view()->window()))
        if (QWidget* button = markedButtonIn(*view())) return QAccessible::queryAccessibleInterface(button);
    return QAccessibleWidget::focusChild();
}

void* ViewAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) return info().range ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QStringList ViewAccessible::actionNames() const {
    QStringList names;
    const AccessibleInfo i = info();
    if (i.disabled) return names;
    if (i.pressable) names << kPress;
    if (i.adjustable) names << kIncrease << kDecrease;
    if (const auto [list, index] = listShowing(*view()); list)
        for (const std::string& title : accessibleItems(list)->accessibleItemActions(index)) names << qtext(title);
    names << QAccessibleWidget::actionNames();
    names.removeDuplicates();
    return names;
}

void ViewAccessible::doAction(const QString& actionName) {
    // A reader acts for the user.
    if (ReaderState* state = ReaderState::current()) state->userActed();
    View* v = view();
    if (info().disabled) return;
    const auto [list, index] = listShowing(*v);
    if (actionName == kPress) {
        if (list) accessibleItems(list)->activateAccessibleItem(index);
        else v->accessibilityActivate();
    } else if (actionName == kIncrease || actionName == kDecrease) {
        if (v->accessibilityAdjust(actionName == kIncrease ? 1 : -1)) notifyValueChanged(*v);
    } else if (list && accessibleItems(list)->performAccessibleItemAction(index, actionName.toStdString())) {
    } else {
        QAccessibleWidget::doAction(actionName);
    }
}

QStringList ViewAccessible::keyBindingsForAction(const QString& actionName) const {
    if (actionName == kPress) return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

QVariant ViewAccessible::currentValue() const {
    const auto range = info().range;
    return range ? QVariant(range->value) : QVariant();
}

void ViewAccessible::setCurrentValue(const QVariant& value) {
    // A reader acts for the user.
    if (ReaderState* state = ReaderState::current()) state->userActed();
    setValueBySteps(value.toDouble());
    notifyValueChanged(*view());
}

void ViewAccessible::setValueBySteps(double wanted) {
    const QVariant value(wanted);
    if (view()->accessibilitySetValue(value.toDouble())) return;
    // Otherwise by whole steps, as the keyboard does, while each step moves the value.
    auto range = info().range;
    if (!range || range->step <= 0) return;
    const int steps = static_cast<int>(std::lround((value.toDouble() - range->value) / range->step));
    for (int i = 0; i < std::abs(steps); ++i) {
        const double before = range->value;
        if (!view()->accessibilityAdjust(steps > 0 ? 1 : -1)) break;
        range = info().range;
        if (!range || range->value == before) break;
    }
}

QVariant ViewAccessible::maximumValue() const {
    const auto range = info().range;
    return range ? QVariant(range->maximum) : QVariant();
}

QVariant ViewAccessible::minimumValue() const {
    const auto range = info().range;
    return range ? QVariant(range->minimum) : QVariant();
}

QVariant ViewAccessible::minimumStepSize() const {
    const auto range = info().range;
    return range ? QVariant(range->step) : QVariant();
}

}  // namespace ui
