/*
 * Holds one root view controller, keeps its view sized to the window's bounds, and records the key
 * window in a single process-wide slot. Keys no child widget accepted, and mouse events from any
 * widget in the window (seen through an application-wide event filter), become key commands for
 * the topmost presented controller unless a KeyboardHold holds the window. Showing or replacing
 * the root runs its appearance transitions only while the window is visible. Replacing the root
 * also calls screenChanged, so the activation hold drops the rest of the click that caused the
 * change.
 */
#include "platform/ui/Window.h"
#include "platform/ui/Theme.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StartupTiming.h"
#include "platform/ui/PaintWatch.h"

#include "platform/ui/DeviceProfile.h"
#include "platform/ui/KeyboardHold.h"
#include "platform/ui/ViewController.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <optional>

namespace ui {
namespace {
// A QPointer clears itself when its window is destroyed, so keyWindow then returns null rather
// than a dangling pointer.
QPointer<Window>& keyWindowSlot() {
    static QPointer<Window> window;
    return window;
}
}  // namespace

// An empty frame means the window takes the main screen's bounds.
Window::Window(const Rect& frame) : View(frame.isEmpty() ? mainScreenBounds() : frame) {
    setBackgroundColor(theme::color(theme::windowBackground));
    setWindowTitle(QStringLiteral("Trevanto"));
    // Mouse presses go straight to the widget under the pointer: the back button is caught on
    // its way there.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    // The window's first frame is a milestone of the app's start (startup::StartupTiming).
    whenNextPaintedInside(*this, [] {
        NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, startup::Milestone::firstFrame);
    });
}

Window::~Window() {
    // The root controller owns its view, which is a child widget of this window: let the
    // controller go first so it never sees a view deleted under it.
    if (root_) {
        // The disappearing transition runs here whether or not the window is visible.
        root_->beginAppearanceTransition(false, false);
        root_->endAppearanceTransition();
        delete root_.data();
    }
}

void Window::setRootViewController(std::unique_ptr<ViewController> controller) {
    ViewController* old = root_;
    const bool visible = isVisible();
    if (old) {
        if (visible) old->beginAppearanceTransition(false, false);
        // Views of screens presented over the old root leave with it.
        for (ViewController* p = old->presentedViewController(); p; p = p->presentedViewController())
            if (View* v = p->viewIfLoaded()) v->QWidget::setVisible(false);
        if (View* v = old->viewIfLoaded()) v->QWidget::setVisible(false);
        if (visible) old->endAppearanceTransition();
        // Detaching the old root removes it from this window's children right away. deleteLater
        // only frees it on a later turn of the event loop.
        old->setParent(nullptr);
        old->deleteLater();
    }
    root_ = controller.release();
    // This runs even when the new root is null, so a click that cleared the screen is also held.
    screenChanged();
    if (!root_) return;
    root_->setParent(this);
    if (visible) root_->beginAppearanceTransition(true, false);
    View* v = root_->view();
    // The root view fills the window and grows with it; layoutSubviews re-applies the bounds.
    v->setFrame(bounds());
    v->setAutoresizingMask(autoresizing::flexibleWidth | autoresizing::flexibleHeight);
    addSubview(v);
    if (visible) root_->endAppearanceTransition();
}

ViewController* Window::topmostViewController() const {
    ViewController* top = root_;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

void Window::makeKeyAndVisible() {
    keyWindowSlot() = this;
    // A second call on a visible window only makes it key; no transitions run.
    if (isVisible()) return;
    if (root_) root_->beginAppearanceTransition(true, false);
    // The frame's sizes are truncated to whole pixels, so a width of 390.7 gives 390.
    setGeometry(0, 0, static_cast<int>(frame().width()), static_cast<int>(frame().height()));
    show();
    if (root_) root_->endAppearanceTransition();
}

ViewController* Window::rootViewController() const { return root_; }

bool Window::isKeyWindow() const { return keyWindowSlot() == this; }

Window* Window::keyWindow() { return keyWindowSlot(); }

void Window::layoutSubviews() {
    if (root_ && root_->viewIfLoaded()) root_->viewIfLoaded()->setFrame(bounds());
}

void Window::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // The user resized the window: follow it.
    const QSize size = event->size();
    // The frame is updated only when the new size differs from it in whole pixels, so a resize
    // that matches the frame changes nothing.
    if (size != QSize(static_cast<int>(frame().width()), static_cast<int>(frame().height())))
        setFrame(Rect(frame().topLeft(), Size(size.width(), size.height())));
}

}  // namespace ui

namespace ui {

bool Window::performKeyCommand(KeyCommand command) {
    if (KeyboardHold::isHeldIn(*this)) return false;
    ViewController* top = topmostViewController();
    return top && top->deliverKeyCommand(command);
}

void Window::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is dropped so that arrows and Escape from the keypad match the checks below.
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // The shake is delivered even while a KeyboardHold holds the window.
    if (event->key() == Qt::Key_S && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        ViewController::deliverMotion(Motion::shake);
        event->accept();
        return;
    }
    std::optional<KeyCommand> command;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) command = KeyCommand::escape;
    else if ((event->key() == Qt::Key_Left && modifiers == Qt::AltModifier) || event->key() == Qt::Key_Back)
        command = KeyCommand::back;
    // A command no screen acted on, and every other key, falls through to View.
    if (command && performKeyCommand(*command)) {
        event->accept();
        return;
    }
    View::keyPressEvent(event);
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees every object of the application, so only widgets inside this window are
    // handled.
    if (!widget || widget->window() != this) return false;
    const auto& mouse = *static_cast<QMouseEvent*>(event);
    // The hold can swallow moves and releases as well as presses.
    if (activationHold_.drops(mouse)) return true;
    // A press or double-click of the back button is consumed, but only the press sends the back
    // command. Its release passes through.
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease || mouse.button() != Qt::BackButton) return false;
    if (type == QEvent::MouseButtonPress) performKeyCommand(KeyCommand::back);
    return true;
}

}  // namespace ui
