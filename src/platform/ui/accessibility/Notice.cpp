/*
 * Wraps an announced text in a childless Notification interface that is tied to the window of the
 * widget it came from. make registers each notice with Qt and records its id in ReaderState,
 * deleting the oldest once more than eight are kept. Name is its only text, and it reads as
 * invisible once that window is gone or hidden.
 */
#include "platform/ui/accessibility/Notice.h"

#include "platform/ui/accessibility/ReaderState.h"

namespace ui {

namespace {

// How many notices still answer a reader.
constexpr std::size_t kNoticesKept = 8;

}  // namespace

Notice::Notice(QWidget& from, QString text) : window_(from.window()), text_(std::move(text)) {}

QAccessibleInterface* Notice::make(QWidget& from, QString text) {
    auto* notice = new Notice(from, std::move(text));
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(notice);
    ReaderState* state = ReaderState::current();
    // Without an application there is no state: the notice stays registered but is not tracked or
    // trimmed.
    if (!state) return notice;
    auto& ids = state->notices;
    ids.push_back(id);
    // Example: the ninth notice pushes the count to 9, so the first id is deleted and popped,
    // leaving 8.
    while (ids.size() > kNoticesKept) {
        QAccessible::deleteAccessibleInterface(ids.front());
        ids.pop_front();
    }
    return notice;
}

QWindow* Notice::window() const { return window_ ? window_->windowHandle() : nullptr; }

QAccessibleInterface* Notice::parent() const {
    return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
}

QString Notice::text(QAccessible::Text t) const { return t == QAccessible::Name ? text_ : QString(); }

QAccessible::State Notice::state() const {
    QAccessible::State s;
    s.invisible = !window_ || !window_->isVisible();
    return s;
}

}  // namespace ui
