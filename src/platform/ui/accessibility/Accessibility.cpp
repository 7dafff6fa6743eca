#include "platform/ui/accessibility/Accessibility.h"

#include "platform/ui/focus/KeyboardHold.h"
#include "platform/ui/view/View.h"
#include "platform/ui/accessibility/MenuEntryAccessible.h"
#include "platform/ui/accessibility/Notice.h"
#include "platform/ui/accessibility/ViewAccessible.h"
#include "platform/ui/accessibility/ReaderNotices.h"
#include "platform/ui/accessibility/ReaderState.h"

#include <QLineEdit>
#include <QStyle>
#include <QTimer>

namespace ui {
namespace {

QAccessibleInterface* viewInterface(const QString&, QObject* object) {
    if (auto* view = qobject_cast<View*>(object)) return new ViewAccessible(view);
    return MenuEntryAccessible::make(object);
}

// The listener of tests, if one is set.
const std::function<void(QAccessibleEvent&)>* listener() {
    ReaderState* state = ReaderState::current();
    return state && state->listener ? &state->listener : nullptr;
}

void readerEvent(QAccessibleEvent* event);

bool listenerSet() { return listener() != nullptr; }

// To the bridge of the platform (when a reader is on) and to the listener.
void deliver(QAccessibleEvent& event) {
    if (QAccessible::isActive()) {
        // The filter stands in the bridge's place: out of the way for this one event.
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(&event);
        QAccessible::installUpdateHandler(readerEvent);
    }
    if (const auto* heard = listener()) (*heard)(event);
}

// A field that shows its text masked (a password): what it shows instead of `length`
// characters.
std::optional<QString> maskOf(QObject* object, qsizetype length) {
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (!edit || edit->echoMode() == QLineEdit::Normal) return std::nullopt;
    if (edit->echoMode() == QLineEdit::NoEcho) return QString();
    // The character the field shows for each of its own.
    const int mask = edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit);
    return QString(length, QChar(mask > 0 ? char16_t(mask) : char16_t(0x25CF)));
}

// The item a list names as its focus, when `object` is a list that has the focus.
int focusedItemOf(QObject* object) {
    AccessibleItemContainer* items = accessibleItems(qobject_cast<View*>(object));
    if (!items || !static_cast<QWidget*>(object)->hasFocus()) return -1;
    const auto item = items->accessibleFocusedItem();
    return item ? *item : -1;
}

// Says the title of the screen that arrived last, unless `focus` (where the focus goes now) is
// in it: a reader says the screen's name with that focus.
void sayArrivedScreen(ReaderState& state, QObject* focus) {
    const QPointer<View> screen = state.arrivedScreen;
    const std::string title = std::move(state.arrivedTitle);
    state.arrivedScreen = nullptr;
    state.arrivedTitle.clear();
    if (!screen || title.empty()) return;
    auto* widget = qobject_cast<QWidget*>(focus);
    if (widget && (widget == screen || screen->isAncestorOf(widget))) return;
    announce(*screen, title);
}

// The marked button of `object`, when it is an alert or a sheet that holds the keyboard.
QWidget* markedButtonOfHolder(QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->hasFocus() || !KeyboardHold::isHeldIn(*widget->window())) return nullptr;
    return markedButtonIn(*widget);
}

void focusEvent(QAccessibleEvent& event) {
    QObject* object = event.object();
    if (ReaderState* state = ReaderState::current(); state && state->arrivedScreen) sayArrivedScreen(*state, object);
    // A list that takes the focus: the focus is its item (the focus model said so first).
    if (object && event.child() < 0) {
        if (const int item = focusedItemOf(object); item >= 0) {
            QAccessibleEvent onItem(object, QAccessible::Focus);
            onItem.setChild(item);
            focusEvent(onItem);
            return;
        }
        // An alert or a sheet that takes the keyboard: the focus is its marked button (the one
        // Return presses), which a reader hears inside the alert it names.
        if (QWidget* button = markedButtonOfHolder(object)) {
            QAccessibleEvent onButton(button, QAccessible::Focus);
            focusEvent(onButton);
            return;
        }
    }
    // The same place as the last focus event is not said twice (Qt tells a widget that takes
    // the focus, and so does the focus model).
    ReaderState* state = ReaderState::current();
    if (!state) {
        deliver(event);
        return;
    }
    ReaderState::FocusPlace& last = state->lastFocus;
    const QAccessible::Id id = object ? 0 : event.uniqueId();
    if (last.object == object && last.id == id && last.child == event.child() && (object || id)) return;
    last.object = object;
    last.id = id;
    last.child = event.child();
    deliver(event);
}

// Forgets the lists that are gone.
void forgetGoneLists(std::map<const View*, ReaderState::ListCount>& lists) {
    for (auto it = lists.begin(); it != lists.end();) it = it->second.list ? std::next(it) : lists.erase(it);
}

// A list's count changed (its reorder event): Qt's bridge drops that event, so a reader hears
// the change in words, from the second count a list reports (its first filling says nothing),
// when the user acted since the count before.
void countChanged(QObject* object) {
    auto* list = qobject_cast<View*>(object);
    AccessibleItemContainer* items = accessibleItems(list);
    ReaderState* state = ReaderState::current();
    if (!items || !state) return;
    auto& counts = state->counts;
    forgetGoneLists(counts);
    const int now = items->accessibleItemCount();
    const auto known = counts.find(list);
    const int before = known == counts.end() ? -1 : known->second.count;
    const quint64 actedBefore = known == counts.end() ? 0 : known->second.userActions;
    counts[list] = {QPointer<View>(list), now, state->userActions()};
    auto& told = state->countsTold;
    forgetGoneLists(told);
    if (const auto said = told.find(list); said != told.end()) {
        const int saidCount = said->second.count;
        told.erase(said);
        if (saidCount == now) return;
    }
    // A list that fills or changes while the user did nothing (the lists after signing in, a
    // refresh) says nothing; a change the user caused since its last count is heard.
    const bool userCaused = state->userActions() > actedBefore;
    if (before >= 0 && before != now && userCaused && list->isVisible()) announce(*list, itemCountChangeText(before, now));
}

// Every accessibility event of the process on its way to the reader: a masked field's text
// goes out masked, a focus is told once and a list's focus is its item's.
void readerEvent(QAccessibleEvent* event) {
    switch (event->type()) {
    case QAccessible::Focus:
        focusEvent(*event);
        return;
    case QAccessible::TextInserted: {
        auto* inserted = static_cast<QAccessibleTextInsertEvent*>(event);
        if (const auto mask = maskOf(event->object(), inserted->textInserted().size())) {
            QAccessibleTextInsertEvent masked(event->object(), inserted->changePosition(), *mask);
            deliver(masked);
            return;
        }
        break;
    }
    case QAccessible::TextRemoved: {
        auto* removed = static_cast<QAccessibleTextRemoveEvent*>(event);
        if (const auto mask = maskOf(event->object(), removed->textRemoved().size())) {
            QAccessibleTextRemoveEvent masked(event->object(), removed->changePosition(), *mask);
            deliver(masked);
            return;
        }
        break;
    }
    case QAccessible::TextUpdated: {
        auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        if (const auto mask = maskOf(event->object(), updated->textInserted().size())) {
            const auto removed = maskOf(event->object(), updated->textRemoved().size());
            QAccessibleTextUpdateEvent masked(event->object(), updated->changePosition(), removed.value_or(QString()), *mask);
            deliver(masked);
            return;
        }
        break;
    }
    case QAccessible::ValueChanged: {
        // The same value of the same view twice in a row (a control that tells its own change,
        // reached by a reader's action that tells it too) is said once.
        ReaderState* state = ReaderState::current();
        if (!state) break;
        const QVariant value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
        if (event->object() && state->lastValueObject == event->object() && state->lastValue == value) return;
        state->lastValueObject = event->object();
        state->lastValue = value;
        break;
    }
    case QAccessible::ObjectReorder:
        deliver(*event);
        countChanged(event->object());
        return;
    case QAccessible::ObjectShow:
    case QAccessible::ObjectHide:
    case QAccessible::StateChanged:
        // A widget the tree leaves out (a plain container, the video's native container) that
        // shows, hides or changes is no news to a reader.
        if (auto* widget = qobject_cast<QWidget*>(event->object()); widget && event->child() < 0 && leftOutOfTree(*widget))
            return;
        break;
    default:
        break;
    }
    deliver(*event);
}

}  // namespace

void installAccessibility() {
    // It counts the user's actions from the first window on.
    ReaderState::current();
    static const bool installed = [] {
        QAccessible::installFactory(viewInterface);
        QAccessible::installUpdateHandler(readerEvent);
        return true;
    }();
    (void)installed;
}

void setAccessibleEventListener(std::function<void(QAccessibleEvent&)> heard) {
    ReaderState* state = ReaderState::current();
    if (!state) return;
    state->listener = std::move(heard);
    state->lastFocus = {};
    // Without a screen reader, what the views send reaches the listener through the filter.
    setAccessibleEventsHeard(&listenerSet, &readerEvent);
}

void announce(QWidget& from, const std::string& text) {
    if (text.empty() || !accessibleEventsWanted()) return;
    QAccessibleInterface* notice = Notice::make(from, QString::fromStdString(text));
    QAccessibleEvent event(notice, QAccessible::ObjectShow);
    sendAccessibleEvent(event);
}

void announceItems(View& list, const std::string& text, int count) {
    if (ReaderState* state = ReaderState::current()) state->countsTold[&list] = {QPointer<View>(&list), count};
    announce(list, text);
}

std::string itemCountChangeText(int before, int now) {
    const auto items = [](int n) { return std::to_string(n) + (n == 1 ? " elemento" : " elementos"); };
    if (now <= 0) return "Ning\u00fan elemento";
    if (before > 0 && now > before) return items(now - before) + " m\u00e1s, " + std::to_string(now) + " en total";
    return items(now);
}

void announceScreen(View& root, View* left) {
    const AccessibleInfo info = root.accessibleInfo();
    if (info.role != QAccessible::Pane || info.name.empty() || !accessibleEventsWanted()) return;
    ReaderState* state = ReaderState::current();
    if (!state) {
        announce(root, info.name);
        return;
    }
    // One that arrived before and still waits for the focus is said now.
    if (state->arrivedScreen) sayArrivedScreen(*state, nullptr);
    // The focus settles after the screen arrived (the window settles it on its next turn): a
    // focus that lands in the screen is heard with the screen's name, so the title is said only
    // when the focus lands outside it (the bar's back button) or nowhere soon.
    QWidget* window = root.window();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (focus && focus->isVisible() && (focus == &root || root.isAncestorOf(focus))) return;
    // Back from a screen of the same title (a series' episodes to its details), a reader whose
    // focus was in the screen that left does not say the pane again: the title is said in words.
    if (left && left->accessibleInfo().name == info.name) {
        announce(root, info.name);
        return;
    }
    state->arrivedScreen = &root;
    state->arrivedTitle = info.name;
    constexpr int kFocusWaitMs = 400;
    QTimer::singleShot(kFocusWaitMs, &root, [screen = QPointer<View>(&root)] {
        ReaderState* state = ReaderState::current();
        if (state && screen && state->arrivedScreen == screen) sayArrivedScreen(*state, nullptr);
    });
}

void notifyValueChanged(View& view) {
    if (!accessibleEventsWanted()) return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    if (!iface) return;
    QVariant value;
    if (QAccessibleValueInterface* values = iface->valueInterface()) value = values->currentValue();
    else value = iface->text(QAccessible::Value);
    QAccessibleValueChangeEvent event(&view, value);
    sendAccessibleEvent(event);
}

}  // namespace ui
