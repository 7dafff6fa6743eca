#include "platform/ui/focus/KeyboardHold.h"
#include "platform/ui/focus/AccessibleFocus.h"

#include "platform/ui/view/View.h"
#include "platform/ui/view/ViewHost.h"

#include <QKeyEvent>

namespace ui {
namespace {

// The hold whose view contains `widget`, if any.
KeyboardHold* holdAround(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        for (QObject* child : w->children())
            if (auto* hold = qobject_cast<KeyboardHold*>(child); hold && hold->isHolding()) return hold;
    return nullptr;
}

// A widget the focus can go back to: shown and enabled, and not the window, which only holds the
// focus for a control of a screen that left.
bool usable(const QWidget* widget) {
    return widget && !widget->isWindow() && widget->isVisible() && widget->isEnabled();
}

}  // namespace

KeyboardHold::KeyboardHold(View& view, KeyHandler handler) : QObject(&view), view_(&view), handler_(std::move(handler)) {
    view.installEventFilter(this);
}

KeyboardHold* KeyboardHold::install(View& view, KeyHandler handler) {
    auto* hold = new KeyboardHold(view, std::move(handler));
    if (view.isVisible()) hold->take();
    return hold;
}

bool KeyboardHold::isHeldIn(const QWidget& window) {
    for (const KeyboardHold* hold : window.findChildren<KeyboardHold*>())
        if (hold->isHolding()) return true;
    return false;
}

void KeyboardHold::take() {
    if (released_ || holding_ || !view_) return;
    QWidget* focused = view_->window()->focusWidget();
    if (focused && (focused == view_ || view_->isAncestorOf(focused))) focused = nullptr;
    previous_ = focused;
    KeyboardHold* below = holdAround(focused);
    original_ = below ? below->original_ : QPointer<QWidget>(focused);
    holding_ = true;
    // A popup's reason: a field that loses the focus this way keeps editing.
    view_->setFocus(Qt::PopupFocusReason);
    // An alert or a sheet says what it is as it takes the keyboard.
    if (auto* view = qobject_cast<View*>(view_.data())) announceAlert(*view);
}

void KeyboardHold::giveBack() {
    if (!holding_) return;
    holding_ = false;
    if (!view_) return;
    QWidget* focused = view_->window()->focusWidget();
    if (focused && focused != view_ && !view_->isAncestorOf(focused)) return;  // someone took it since
    // Back to the widget below, unless it went away; then to the one under every hold.
    QWidget* target = previous_;
    const bool belowStillHolds = target && holdAround(target) != nullptr;
    if (target != original_ && !belowStillHolds) target = original_;
    if (!usable(target)) target = original_;
    if (usable(target)) {
        target->setFocus(Qt::PopupFocusReason);
        return;
    }
    // Nothing had the focus when the alert came (it came before its screen settled, or as the
    // screen arrived, the window holding the focus of the screen that left): the screen on top
    // settles it now.
    view_->clearFocus();
    if (ViewHost* window = ViewHost::of(*view_)) window->screenChanged();
}

void KeyboardHold::release() {
    giveBack();
    released_ = true;
}

bool KeyboardHold::eventFilter(QObject* watched, QEvent* event) {
    if (watched != view_.data()) return false;
    switch (event->type()) {
    case QEvent::Show:
        take();
        return false;
    case QEvent::Hide:
        giveBack();
        return false;
    case QEvent::ShortcutOverride:
        // The window's shortcuts wait too: the key comes here as a key press.
        if (!holding_) return false;
        event->accept();
        return true;
    case QEvent::KeyPress:
        if (!holding_) return false;
        event->accept();
        if (handler_) {
            const auto handler = handler_;  // it may close the view and this hold with it
            handler(*static_cast<QKeyEvent*>(event));
        }
        return true;
    case QEvent::KeyRelease:
        if (!holding_) return false;
        event->accept();
        return true;
    default:
        return false;
    }
}

}  // namespace ui
