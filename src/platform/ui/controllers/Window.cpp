#include "platform/ui/controllers/Window.h"
#include "platform/ui/core/Theme.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StartupTiming.h"
#include "platform/ui/core/PaintWatch.h"

#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controllers/FirstUsefulControl.h"
#include "platform/ui/focus/FocusAfterEditing.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/focus/KeyboardHold.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Wait.h"
#include "platform/ui/accessibility/Accessibility.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <optional>
#include <utility>

namespace ui {
namespace {
QPointer<Window>& keyWindowSlot() {
    static QPointer<Window> window;
    return window;
}
}  // namespace

Window::Window(const Rect& frame) : View(frame.isEmpty() ? mainScreenBounds() : frame) {
    setBackgroundColor(theme::color(theme::windowBackground));
    setWindowTitle(QStringLiteral("Trevanto"));
    installAccessibility();
    // Mouse presses go straight to the widget under the pointer: the back button is caught on
    // its way there.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
    // The window's first frame is a milestone of the app's start (startup::StartupTiming).
    whenNextPaintedInside(*this, [this] {
        firstFrameDrawn_ = true;
        NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, startup::Milestone::firstFrame);
        releaseFirstFrameWork();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

Window::~Window() {
    // The focus changes that destroying the widgets below sends must not reach this window,
    // which is only a QWidget by then.
    QObject::disconnect(qApp, nullptr, this, nullptr);
    // The root controller owns its view, which is a child widget of this window: let the
    // controller go first so it never sees a view deleted under it.
    if (root_) {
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
        old->setParent(nullptr);
        old->deleteLater();
    }
    root_ = controller.release();
    screenChanged();
    if (!root_) return;
    root_->setParent(this);
    // A window not shown yet loads its root's view when it shows: the launch's first root
    // (the login) is replaced before the window shows when a session was saved, and its view
    // is never made.
    if (!visible) return;
    root_->beginAppearanceTransition(true, false);
    attachRootView();
    root_->endAppearanceTransition();
}

void Window::attachRootView() {
    if (!root_) return;
    View* v = root_->view();
    if (v->parentWidget() == this) return;
    v->setFrame(bounds());
    v->setAutoresizingMask(autoresizing::flexibleWidth | autoresizing::flexibleHeight);
    addSubview(v);
}

void Window::setVisible(bool visible) {
    if (visible) attachRootView();
    View::setVisible(visible);
}

ViewController* Window::topmostViewController() const {
    ViewController* top = root_;
    while (top && top->presentedViewController()) top = top->presentedViewController();
    return top;
}

void Window::makeKeyAndVisible() {
    keyWindowSlot() = this;
    if (isVisible()) return;
    attachRootView();
    if (root_) root_->beginAppearanceTransition(true, false);
    // At the frame's place: the top-left corner unless the app placed the window (the place it
    // was left at).
    setGeometry(static_cast<int>(frame().x()), static_cast<int>(frame().y()), static_cast<int>(frame().width()),
                static_cast<int>(frame().height()));
    show();
    if (root_) root_->endAppearanceTransition();
}

ViewController* Window::rootViewController() const { return root_; }

void Window::afterFirstFrame(std::function<void()> action) {
    if (!action) return;
    if (firstFrameDrawn_ || !isVisible()) {
        action();
        return;
    }
    if (afterFirstFrame_.empty()) QTimer::singleShot(kFirstFrameWaitLimit, this, [this] { releaseFirstFrameWork(); });
    afterFirstFrame_.push_back(std::move(action));
}

void Window::releaseFirstFrameWork() {
    // Queued, not run here: the frame is still being painted when its first paint is seen.
    for (auto& action : std::exchange(afterFirstFrame_, {})) dispatch::main().async(std::move(action));
}

bool Window::isKeyWindow() const { return keyWindowSlot() == this; }

Window* Window::keyWindow() { return keyWindowSlot(); }

void Window::layoutSubviews() {
    if (root_ && root_->viewIfLoaded()) root_->viewIfLoaded()->setFrame(bounds());
}

void Window::resizeEvent(QResizeEvent* event) {
    View::resizeEvent(event);
    // The user resized the window: follow it, where the window now stands (the user may have
    // moved it since its frame was set). The widget's size, not the event's: Qt hands on the
    // event of the window system's first answer with the size it reported then, though the
    // window may have taken a later one by the time it is delivered (a window that goes full
    // screen as it is first mapped: the event says its old size, the window has the screen's,
    // and no other resize event comes).
    const QSize size = this->size();
    if (size != QSize(static_cast<int>(frame().width()), static_cast<int>(frame().height())))
        setFrame(Rect(Point(geometry().x(), geometry().y()), Size(size.width(), size.height())));
    resizeHold_.resized(size);
}

void Window::changeEvent(QEvent* event) {
    View::changeEvent(event);
    // Only the app's own requests: a state the window system reports comes with its size.
    if (event->type() != QEvent::WindowStateChange || event->spontaneous() || !isVisible()) return;
    const bool before = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowFullScreen;
    if (before == isFullScreen()) return;
    // Full screen is the screen's size; a window that has it already gets no new size.
    if (isFullScreen() && screen() && screen()->geometry().size() == size()) return;
    resizeHold_.hold(size());
}

}  // namespace ui

namespace ui {

bool Window::performKeyCommand(KeyCommand command) {
    if (KeyboardHold::isHeldIn(*this)) return false;
    ViewController* top = topmostViewController();
    if (!top) return false;
    // A wait shown on the screen on top is left first: Escape only leaves it, back then goes
    // back as well.
    QPointer<ViewController> guard(top);
    const bool leftWait = top->isViewLoaded() && leaveWaitsIn(*top->viewIfLoaded());
    if (leftWait && command == KeyCommand::escape) return true;
    if (!guard) return leftWait;
    return top->deliverKeyCommand(command) || leftWait;
}

void Window::keyPressEvent(QKeyEvent* event) {
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_S && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        ViewController::deliverMotion(Motion::shake);
        event->accept();
        return;
    }
    bool handled = false;
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        // What is on top closes; with nothing to close, Escape goes back.
        QPointer<Window> self(this);
        handled = performKeyCommand(KeyCommand::escape);
        if (!handled && self) handled = performKeyCommand(KeyCommand::back);
    } else if ((event->key() == Qt::Key_Left && modifiers == Qt::AltModifier) || event->key() == Qt::Key_Back) {
        handled = performKeyCommand(KeyCommand::back);
    }
    if (handled) {
        event->accept();
        return;
    }
    View::keyPressEvent(event);
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        // The user chose where to go: a list that fills later takes the focus from nobody.
        if (widget && widget->window() == this) {
            waitingForStop_ = nullptr;
            autoFocused_ = nullptr;
            forgetListAwaitedAfterEditing(*this);
        }
        if (key.key() == Qt::Key_Q && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && widget &&
            widget->window() == this) {
            close();
            return true;
        }
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseMove)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    const auto& mouse = *static_cast<QMouseEvent*>(event);
    if (activationHold_.drops(mouse)) return true;
    if (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease || mouse.button() != Qt::BackButton) return false;
    if (type == QEvent::MouseButtonPress) performKeyCommand(KeyCommand::back);
    return true;
}

}  // namespace ui

namespace ui {

void Window::screenChanged() {
    activationHold_.screenChanged();
    scheduleFocusSettle();
}

void Window::scheduleFocusSettle() {
    if (settlePending_) return;
    settlePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            settlePending_ = false;
            settleFocus();
        },
        Qt::QueuedConnection);
}

void Window::screenAppeared(ViewController* screen) {
    appeared_.emplace_back(screen);
    screenChanged();
}

QWidget* Window::focusScope() {
    ViewController* top = topmostViewController();
    return top && top->viewIfLoaded() ? static_cast<QWidget*>(top->viewIfLoaded()) : this;
}

bool Window::handKeyboardOnAfterEditing(QWidget& field) {
    ViewController* top = topmostViewController();
    return ui::handKeyboardOnAfterEditing(*this, top ? top->viewIfLoaded() : nullptr, field);
}

void Window::keyboardStopAppeared(View& stop) {
    // The list a field's editing handed the keyboard to (FocusAfterEditing.h).
    if (takeKeyboardAwaitedAfterEditing(*this, stop)) return;
    ViewController* screen = waitingForStop_;
    View* area = screen ? screen->viewIfLoaded() : nullptr;
    if (!area || (area != &stop && !area->isAncestorOf(&stop))) return;
    if (autoFocused_) {
        // The screen gave its first useful control the focus: a list before it that fills
        // now takes it, while the user has not moved it.
        if (focusWidget() != autoFocused_) {
            waitingForStop_ = nullptr;
            autoFocused_ = nullptr;
            return;
        }
        if (QWidget* first = firstUsefulControl(*area); first && first != autoFocused_) {
            autoFocused_ = first;
            first->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    appeared_.emplace_back(screen);
    scheduleFocusSettle();
}

void Window::settleFocus() {
    // An alert has the keyboard: the screens that arrived wait until it gives the keyboard back.
    if (KeyboardHold::isHeldIn(*this)) return;
    std::vector<QPointer<ViewController>> appeared;
    appeared.swap(appeared_);
    waitingForStop_ = nullptr;
    autoFocused_ = nullptr;
    QWidget* scope = focusScope();
    const auto within = [](const QWidget* area, const QWidget* w) { return w && (w == area || area->isAncestorOf(w)); };
    // The area to settle in: the deepest screen that arrived on top, else the screen on top.
    QWidget* area = scope;
    int depth = -1;
    for (const auto& screen : appeared) {
        View* v = screen ? screen->viewIfLoaded() : nullptr;
        if (!v || !v->isVisible() || !within(scope, v)) continue;
        int d = 0;
        for (QWidget* w = v; w && w != this; w = w->parentWidget()) ++d;
        if (d > depth) {
            depth = d;
            area = v;
        }
    }
    // The navigation bar that shows the area's screen holds that screen's buttons too ("Idiomas"
    // of the account screen).
    QWidget* bar = nullptr;
    if (auto* view = qobject_cast<View*>(area); view && view->owningViewController())
        if (NavigationController* stack = view->owningViewController()->navigationController();
            stack && stack->topViewController() == view->owningViewController() && stack->navigationBar().isVisible())
            bar = &stack->navigationBar();
    const auto inArea = [&](const QWidget* w) { return within(area, w) || (bar && within(bar, w)); };
    QWidget* focus = focusWidget();
    if (focus && focus->isVisible() && within(area, focus)) return;
    // The control that last had the focus there, else the area's first useful control.
    const auto chain = focusChain(*area);
    ViewController* areaScreen = nullptr;
    if (auto* view = qobject_cast<View*>(area)) areaScreen = view->owningViewController();
    for (auto it = focusHistory_.rbegin(); it != focusHistory_.rend(); ++it) {
        QWidget* earlier = it->widget;
        if (!earlier || !inArea(earlier)) continue;
        // A control of the bar counts for the screen it was used on, not for the one the bar
        // shows now (back from a pushed screen, the focus goes to what opened it).
        if (!within(area, earlier) && it->barScreen && it->barScreen != areaScreen) continue;
        if (std::find(chain.begin(), chain.end(), earlier) == chain.end() && !canTakeKeyboardFocus(*earlier)) continue;
        earlier->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (auto* view = qobject_cast<View*>(area); view && view->owningViewController())
        if (View* preferred = view->owningViewController()->preferredFocusView();
            preferred && within(area, preferred) && canTakeKeyboardFocus(*preferred)) {
            preferred->setFocus(Qt::OtherFocusReason);
            return;
        }
    auto* view = qobject_cast<View*>(area);
    if (QWidget* first = firstUsefulControl(*area)) {
        first->setFocus(Qt::OtherFocusReason);
        // Lists before it that fill later (the lists screen's sections come one by one) take
        // the focus from it until a key is pressed.
        if (view) {
            waitingForStop_ = view->owningViewController();
            autoFocused_ = first;
        }
    } else if (view) {
        waitingForStop_ = view->owningViewController();
    }
}

void Window::focusChanged(QWidget* now) {
    if (!now || now->window() != this) return;
    std::erase_if(focusHistory_, [now](const FocusVisit& v) { return !v.widget || v.widget == now; });
    QPointer<ViewController> barScreen;
    for (QWidget* w = now->parentWidget(); w && w != this; w = w->parentWidget())
        if (auto* bar = qobject_cast<NavigationBar*>(w)) {
            auto* holder = qobject_cast<View*>(bar->parentWidget());
            if (auto* stack = dynamic_cast<NavigationController*>(holder ? holder->owningViewController() : nullptr))
                barScreen = stack->topViewController();
            break;
        }
    focusHistory_.push_back({now, barScreen});
    constexpr std::size_t kKept = 32;
    while (focusHistory_.size() > kKept) focusHistory_.pop_front();
    focusRingMoved();
}

void Window::focusRingMoved() {
    if (QWidget* focus = focusWidget(); focus && isEmptiedList(*focus)) {
        // The focused list's items all went (a search that found nothing): the window holds
        // the keyboard until it settles on the control that had it before.
        setFocus(Qt::OtherFocusReason);
        scheduleFocusSettle();
        return;
    }
    if (!ring_) {
        // Owned by the window until it stands in a view (then by that view).
        ring_ = new FocusRing();
        ring_->setParent(this);
    }
    ring_->follow(focusWidget());
}

bool Window::focusNextPrevChild(bool next) {
    if (KeyboardHold::isHeldIn(*this)) return true;
    QWidget* focus = focusWidget();
    if (focus && focus != this && !focus->isVisible()) {
        // Not a key: the focused view was hidden (its screen left). The window holds the focus
        // until it settles on what the window shows now.
        setFocus(Qt::OtherFocusReason);
        scheduleFocusSettle();
        return true;
    }
    const auto chain = focusChain(*focusScope());
    if (chain.empty()) return true;
    const auto n = static_cast<std::ptrdiff_t>(chain.size());
    std::ptrdiff_t at = -1;
    for (std::ptrdiff_t i = 0; i < n; ++i)
        if (chain[static_cast<std::size_t>(i)] == focus ||
            (focus && chain[static_cast<std::size_t>(i)]->isAncestorOf(focus) &&
             !qobject_cast<View*>(chain[static_cast<std::size_t>(i)]))) {
            at = i;
        }
    const std::ptrdiff_t to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    QWidget* target = chain[static_cast<std::size_t>(to)];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto* view = qobject_cast<View*>(w)) {
            const FocusRingPlace place = view->focusRingPlace();
            if (place.view) revealInScrollViews(*place.view, place.rect);
            break;
        }
    return true;
}

void Window::describeForAccessibility(AccessibleInfo& info) const {
    info.role = QAccessible::Window;
    info.name = windowTitle().toStdString();
}

}  // namespace ui
