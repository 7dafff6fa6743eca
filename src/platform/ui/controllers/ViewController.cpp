/*
 * Base class of every screen. It loads the root view on demand and keeps a tree of parent and
 * child controllers. It drives the will/did appear and disappear calls down that tree, and
 * presents and dismisses modal screens from the tree's outermost controller. Children are weak
 * pointers and also QObject children, so deleted children drop out of the lists. presented_ and
 * presenting_ are always read after walking up parent_, so any screen in a tree answers for the
 * whole tree. Motion events go to a single first responder, held in a shared weak slot.
 */
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/core/Theme.h"

#include "platform/foundation/Log.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/Wait.h"
#include "platform/ui/controllers/Window.h"

#include <algorithm>

namespace ui {
namespace {
QPointer<ViewController>& firstResponderSlot() {
    // The weak pointer goes null when the responder is deleted, so a stale responder is never
    // called.
    static QPointer<ViewController> responder;
    return responder;
}
}  // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // Deletes the root view only if it still exists; the QPointer is null once the widget tree has
    // deleted it.
    if (view_) delete view_.data();
}

View* ViewController::view() {
    // loading_ stops re-entry: a view() call from inside loadView returns the current view_
    // instead of recursing.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        // A loadView that sets no view still gets a plain full-screen view, so the first view()
        // call returns a view.
        if (!view_) setView(std::make_unique<View>(mainScreenBounds()));
        loading_ = false;
        // viewDidLoad runs after loading_ is cleared, so it can call view() safely.
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    auto root = std::make_unique<View>(mainScreenBounds());
    root->setBackgroundColor(theme::color(theme::viewBackground));
    setView(std::move(root));
}

void ViewController::setView(std::unique_ptr<View> view) {
    if (view_) delete view_.data();
    view_ = view.release();
    if (view_) view_->setOwningViewController(this);
}

void ViewController::setTitle(std::string title) {
    title_ = title;
    // The title also overwrites the tab and navigation titles, and the enclosing tab bar redraws
    // its titles.
    tabBarItem_.title = title;
    navigationItem_.setTitle(std::move(title));
    emit titleChanged();
    if (TabBarController* tabs = tabBarController()) tabs->refreshTitles();
}

std::vector<ViewController*> ViewController::childViewControllers() const {
    std::vector<ViewController*> list;
    for (const auto& c : children_)
        if (c) list.push_back(c);
    return list;
}

ViewController* ViewController::addChildViewController(std::unique_ptr<ViewController> child) {
    ViewController* raw = child.release();
    raw->attachToParent(this);
    return raw;
}

void ViewController::attachToParent(ViewController* parent) {
    // Attaching to the current parent does nothing. parent must not be null, since its children_
    // is used below.
    if (parent_ == parent) return;
    if (parent_) detachFromParent();
    parent_ = parent;
    // With the QObject parent set, deleting the parent also deletes this child.
    setParent(parent);
    parent->children_.emplace_back(this);
}

void ViewController::detachFromParent() {
    if (!parent_) return;
    auto& list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), QPointer<ViewController>(this)), list.end());
    parent_ = nullptr;
    setParent(nullptr);
}

void ViewController::removeFromParentViewController() {
    if (!parent_) return;
    // Hides the view if it sits in another widget, so it vanishes before the deferred delete.
    if (View* v = viewIfLoaded(); v && v->parentWidget()) v->QWidget::setVisible(false);
    detachFromParent();
    // Deferred deletion lets callers still on the stack keep using the pointer until control
    // returns to the event loop.
    deleteLater();
}

NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = qobject_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

TabBarController* ViewController::tabBarController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* tabs = qobject_cast<TabBarController*>(p)) return tabs;
    return nullptr;
}

std::vector<ViewController*> ViewController::visibleChildren() const { return childViewControllers(); }

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // A repeated begin in the same direction is ignored, so each appearance gets one
        // viewWillAppear.
        if (appearance_ == Appearance::appearing || appearance_ == Appearance::appeared) return;
        view();
        appearance_ = Appearance::appearing;
        appearanceAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::disappearing || appearance_ == Appearance::disappeared) return;
        appearance_ = Appearance::disappearing;
        appearanceAnimated_ = animated;
        viewWillDisappear(animated);
    }
    // Only visibleChildren receive the calls, so a tab bar's hidden tabs get none.
    for (ViewController* child : visibleChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    // viewDidAppear, and leaving waits, may delete this controller. Checking self after each step
    // stops the walk.
    QPointer<ViewController> self(this);
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidAppear(appearanceAnimated_);
        if (!self) return;
        if (Window* win = window()) win->screenAppeared(this);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        // A screen that leaves the view (another tab, a screen pushed over it or its own pop)
        // leaves its waits: their late answers change nothing.
        if (view_) leaveWaitsIn(*view_);
        if (!self) return;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    if (!self) return;
    for (ViewController* child : visibleChildren()) child->endAppearanceTransition();
}

bool ViewController::deliverKeyCommand(KeyCommand command) {
    QPointer<ViewController> self(this);
    const auto children = visibleChildren();
    // Children are copied into weak pointers because handling a command may delete them. The first
    // visible child that handles the command wins; otherwise this controller tries it.
    for (const QPointer<ViewController>& child : std::vector<QPointer<ViewController>>(children.begin(), children.end())) {
        if (!child || !child->isViewLoaded() || !child->viewIfLoaded()->isVisible()) continue;
        if (child->deliverKeyCommand(command)) return true;
        if (!self) return false;
    }
    return performKeyCommand(command);
}

ViewController* ViewController::outermost() {
    ViewController* host = this;
    while (host->parent_) host = host->parent_;
    return host;
}

ViewController* ViewController::presentedViewController() const {
    const ViewController* host = this;
    while (host->parent_) host = host->parent_;
    return host->presented_;
}

ViewController* ViewController::presentingViewController() const {
    const ViewController* host = this;
    while (host->parent_) host = host->parent_;
    return host->presenting_;
}

Window* ViewController::window() const {
    if (!view_) return nullptr;
    return qobject_cast<Window*>(view_->window());
}

namespace {
// How long a modal screen takes to come in or go.
constexpr double kPresentationSeconds = 0.3;
}  // namespace

void ViewController::setPreferredContentSize(Size size) {
    preferredContentSize_ = size;
    // A panel on screen takes the new size.
    if (presenting_ && presentationStyle_ == ModalPresentationStyle::formSheet && view_ && view_->superview())
        view_->setFrame(presentedFrame(view_->superview()->bounds()));
}

Rect ViewController::presentedFrame(const Rect& container) const {
    // Every style except formSheet fills the container.
    if (presentationStyle_ != ModalPresentationStyle::formSheet) return Rect(Point(0, 0), container.size());
    Size size = preferredContentSize_;
    // Example: a form sheet with no preferred size in a 1000x800 container is 800x640 at (100,
    // 80). A preferred 1200x300 is bounded to 1000x300 at (0, 250).
    if (size.isEmpty()) size = Size(container.width() * 0.8, container.height() * 0.8);
    size = size.boundedTo(container.size());
    return Rect((container.width() - size.width()) / 2, (container.height() - size.height()) / 2, size.width(),
                size.height());
}

ViewController* ViewController::present(std::unique_ptr<ViewController> controller, bool animated,
                                        std::function<void()> completion) {
    if (!controller) return nullptr;
    ViewController* host = outermost();
    // Each tree's outermost host presents at most one screen at a time.
    if (host->presented_) {
        console::line("Attempt to present a screen on a screen which is already presenting");
        // A caller may still hold a plain pointer to it until it returns to the event loop.
        controller.release()->deleteLater();
        return nullptr;
    }
    ViewController* shown = controller.release();
    shown->setParent(host);
    host->presented_ = shown;
    shown->presenting_ = host;
    // Only fullScreen makes the presenter disappear; other styles leave it appeared underneath.
    const bool covers = shown->presentationStyle_ == ModalPresentationStyle::fullScreen;
    Window* win = host->window();
    const bool visible = win && win->isVisible();
    if (win) win->screenChanged();
    // Appearance calls are sent only when the window is visible.
    if (visible) {
        if (covers) host->beginAppearanceTransition(false, animated);
        shown->beginAppearanceTransition(true, animated);
    }
    View* v = shown->view();
    const bool slides = shown->presentationStyle_ != ModalPresentationStyle::overFullScreen;
    if (win) {
        v->setAutoresizingMask(shown->presentationStyle_ == ModalPresentationStyle::formSheet
                                   ? autoresizing::flexibleLeftMargin | autoresizing::flexibleRightMargin |
                                         autoresizing::flexibleTopMargin | autoresizing::flexibleBottomMargin
                                   : autoresizing::flexibleWidth | autoresizing::flexibleHeight);
        win->addSubview(v);
        // Its first layout may state a preferred size, which a panel then takes.
        v->setFrame(shown->presentedFrame(win->bounds()));
        // The target is computed again because the setFrame above may have led to a new preferred
        // size.
        const Rect target = shown->presentedFrame(win->bounds());
        if (v->frame() != target) v->setFrame(target);
        if (animated) {
            // The view starts with its top at the window's bottom edge. Example: window 800 high,
            // target top 80, so the view moves down 720 to y 800.
            if (slides) v->setFrame(target.translated(0, win->bounds().height() - target.top()));
            else v->setAlpha(0);
        }
    }
    QPointer<ViewController> presenter(host), self(shown);
    // Captures weak pointers because either controller may be deleted before the animation
    // finishes.
    auto finish = [presenter, self, visible, covers, completion = std::move(completion)] {
        if (self) self->transitioning_ = Transition::none;
        if (visible) {
            if (self) self->endAppearanceTransition();
            if (covers && presenter) presenter->endAppearanceTransition();
        }
        if (completion) completion();
    };
    if (!animated || !win) {
        finish();
        return shown;
    }
    shown->transitioning_ = Transition::presenting;
    const Rect target = shown->presentedFrame(win->bounds());
    View::animate(kPresentationSeconds, 0, AnimationOptions{Curve::easeOut},
                  [v, target, slides] {
                      if (slides) v->setFrame(target);
                      else v->setAlpha(1);
                  },
                  [finish](bool) { finish(); });
    return shown;
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    ViewController* shown = presented_;
    if (!shown) {
        if (completion) completion();
        return;
    }
    // A second dismiss while the dismiss animation is running is ignored.
    if (shown->transitioning_ == Transition::dismissing) return;
    // What the presented screen presents goes with it, at once.
    shown->dismissPresented(false, {});
    const bool covers = shown->presentationStyle_ == ModalPresentationStyle::fullScreen;
    Window* win = shown->window();
    const bool visible = win && win->isVisible();
    if (win) win->screenChanged();
    if (visible) {
        shown->beginAppearanceTransition(false, animated);
        if (covers) beginAppearanceTransition(true, animated);
    }
    QPointer<ViewController> host(this), self(shown);
    // Finishing hides the view, ends the transitions, unlinks host and screen, and deletes the
    // screen later.
    auto finish = [host, self, visible, covers, completion = std::move(completion)] {
        if (self) {
            if (View* v = self->viewIfLoaded()) v->QWidget::setVisible(false);
            if (visible) self->endAppearanceTransition();
        }
        if (host && visible && covers) host->endAppearanceTransition();
        if (host && host->presented_ == self) host->presented_ = nullptr;
        if (self) {
            self->transitioning_ = Transition::none;
            self->presenting_ = nullptr;
            self->setParent(nullptr);
            self->deleteLater();
        }
        if (completion) completion();
    };
    View* v = shown->viewIfLoaded();
    // Without animation, window or visible view, the dismissal finishes at once.
    if (!animated || !v || !win || !v->isVisible()) {
        finish();
        return;
    }
    shown->transitioning_ = Transition::dismissing;
    const bool slides = shown->presentationStyle_ != ModalPresentationStyle::overFullScreen;
    const Rect away = v->frame().translated(0, win->bounds().height() - v->frame().top());
    View::animate(kPresentationSeconds, 0, AnimationOptions{Curve::easeIn},
                  [v, away, slides] {
                      if (slides) v->setFrame(away);
                      else v->setAlpha(0);
                  },
                  [finish](bool) { finish(); });
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    // Called on a presenter, this dismisses what it presents. Called on a presented screen, it
    // asks that screen's presenter to dismiss it.
    ViewController* host = outermost();
    if (host->presented_) {
        host->dismissPresented(animated, std::move(completion));
    } else if (host->presenting_) {
        host->presenting_->dismissPresented(animated, std::move(completion));
    } else if (completion) {
        completion();
    }
}

void ViewController::performSegue(const std::string& identifier, const std::any& sender) {
    if (!storyboard_) {
        console::line("Screen has no segue with identifier " + identifier);
        return;
    }
    storyboard_->performSegue(*this, identifier, sender);
}

bool ViewController::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    // Replaces any previous responder without notifying it.
    firstResponderSlot() = this;
    return true;
}

bool ViewController::isFirstResponder() const { return firstResponderSlot() == this; }

void ViewController::deliverMotion(Motion motion) {
    // With no first responder, the motion is dropped.
    if (ViewController* responder = firstResponderSlot()) responder->motionEnded(motion);
}

void ViewController::describeRootView(AccessibleInfo& info) {
    ViewController* screen = this;
    // The root of a screen: a pane named by the screen's title, read as the focus moves into it.
    info.role = QAccessible::Pane;
    info.name = screen->title();
    // The name falls back from the title to the navigation title, then to the tab title.
    if (info.name.empty()) info.name = screen->navigationItem().title();
    if (info.name.empty()) info.name = screen->tabBarItem().title;
    // A presented screen (a sheet, a panel, a system alert) covers the screens behind it.
    info.modal = screen->presentingViewController() != nullptr;
    // A screen that holds other screens (a navigation stack, the tabs) is no pane of its own:
    // the screen it shows names itself ("Series", once).
    if (!screen->childViewControllers().empty()) {
        info.role = QAccessible::Client;
        info.name.clear();
        return;
    }
    // An unnamed screen that is not modal is not announced as a pane.
    if (info.name.empty() && !info.modal) info.role = QAccessible::Client;
}

}  // namespace ui
