/*
 * Implements screen controllers: lazy view loading, a parent/child tree held in QPointer lists,
 * appearance state passed down to children, modal presentation, and a process-wide first responder
 * that receives motion events. Presentation links live only on the outermost controller of a tree.
 * Presenting adds the shown view to the window and brackets the change with will/did appearance
 * callbacks, but only while the window is visible. Dismissal clears the deepest presentation
 * first, then hides and deletes the shown controller after its callbacks have run.
 */
#include "platform/ui/ViewController.h"
#include "platform/ui/Theme.h"

#include "platform/foundation/Log.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {
namespace {
// A function-local static is created on first use; the QPointer becomes null when the responder is
// destroyed, so deliverMotion then does nothing.
QPointer<ViewController>& firstResponderSlot() {
    static QPointer<ViewController> responder;
    return responder;
}
}  // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // The controller owns its root view even though it is a widget; the QPointer check skips a
    // view that Qt has already deleted.
    if (view_) delete view_.data();
}

View* ViewController::view() {
    // loading_ blocks re-entry, so a view() call from inside loadView returns null instead of
    // recursing.
    if (!view_ && !loading_) {
        loading_ = true;
        loadView();
        // If an override of loadView sets no view, a plain screen-sized one is installed, so
        // viewDidLoad always has a view.
        if (!view_) setView(std::make_unique<View>(mainScreenBounds()));
        loading_ = false;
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
    // Replacing the view deletes the previous one.
    if (view_) delete view_.data();
    view_ = view.release();
    if (view_) view_->setOwningViewController(this);
}

void ViewController::setTitle(std::string title) {
    // The title is copied twice before it is moved into the navigation item, since a moved-from
    // string has no usable value.
    title_ = title;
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
    // Ownership passes to the Qt parent set in attachToParent; the returned pointer is not owning.
    ViewController* raw = child.release();
    raw->attachToParent(this);
    return raw;
}

void ViewController::attachToParent(ViewController* parent) {
    // Adding a controller to the parent it already has is a no-op, so the child list never holds a
    // duplicate.
    if (parent_ == parent) return;
    if (parent_) detachFromParent();
    parent_ = parent;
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
    // The view is hidden before detaching, and the controller itself is deleted later by the event
    // loop, so code still running on it can return first.
    if (View* v = viewIfLoaded(); v && v->parentWidget()) v->QWidget::setVisible(false);
    detachFromParent();
    deleteLater();
}

NavigationController* ViewController::navigationController() const {
    // Walks up the parent links and returns the nearest matching ancestor.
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
        // A repeated begin in the same direction is ignored; view() makes sure the view is loaded
        // before viewWillAppear.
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
    // Children get their callbacks after the parent's own callback.
    for (ViewController* child : visibleChildren()) child->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition() {
    // A did-appear or did-disappear handler may delete this controller; the guard stops the loop
    // over children in that case.
    QPointer<ViewController> self(this);
    if (appearance_ == Appearance::appearing) {
        appearance_ = Appearance::appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::disappearing) {
        appearance_ = Appearance::disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    if (!self) return;
    for (ViewController* child : visibleChildren()) child->endAppearanceTransition();
}

ViewController* ViewController::outermost() {
    ViewController* host = this;
    while (host->parent_) host = host->parent_;
    return host;
}

// Presentation links are kept only on the outermost controller, so every controller in a tree
// reports the same ones.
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

void ViewController::present(std::unique_ptr<ViewController> controller, bool animated,
                             std::function<void()> completion) {
    if (!controller) return;
    ViewController* host = outermost();
    // Only one presentation per host is allowed; the refused controller stays in its unique_ptr
    // and is destroyed on return.
    if (host->presented_) {
        console::line("Attempt to present a screen on a screen which is already presenting");
        return;
    }
    ViewController* shown = controller.release();
    shown->setParent(host);
    host->presented_ = shown;
    shown->presenting_ = host;
    // Only fullScreen hides the host, so only then does the host get disappear callbacks.
    const bool covers = shown->presentationStyle_ == ModalPresentationStyle::fullScreen;
    Window* win = host->window();
    const bool visible = win && win->isVisible();
    if (visible) {
        if (covers) host->beginAppearanceTransition(false, animated);
        shown->beginAppearanceTransition(true, animated);
    }
    View* v = shown->view();
    if (win) {
        // The shown view fills the window and resizes with it.
        v->setFrame(win->bounds());
        v->setAutoresizingMask(autoresizing::flexibleWidth | autoresizing::flexibleHeight);
        win->addSubview(v);
    }
    if (visible) {
        shown->endAppearanceTransition();
        if (covers) host->endAppearanceTransition();
    }
    // The completion runs synchronously, whether or not animated is set.
    if (completion) completion();
}

void ViewController::dismissPresented(bool animated) {
    ViewController* shown = presented_;
    if (!shown) return;
    // Dismisses any presentation stacked on the shown controller first, so dismissal unwinds from
    // the top.
    shown->dismissPresented(animated);
    const bool covers = shown->presentationStyle_ == ModalPresentationStyle::fullScreen;
    Window* win = shown->window();
    const bool visible = win && win->isVisible();
    if (visible) {
        shown->beginAppearanceTransition(false, animated);
        if (covers) beginAppearanceTransition(true, animated);
    }
    // The view is only hidden here; it is destroyed with its controller, which is deleted later.
    if (View* v = shown->viewIfLoaded()) v->QWidget::setVisible(false);
    if (visible) {
        shown->endAppearanceTransition();
        if (covers) endAppearanceTransition();
    }
    // The links are cleared after the callbacks, so the callbacks still see them.
    presented_ = nullptr;
    shown->presenting_ = nullptr;
    shown->setParent(nullptr);
    shown->deleteLater();
}

void ViewController::dismiss(bool animated, std::function<void()> completion) {
    ViewController* host = outermost();
    if (host->presented_) {
        host->dismissPresented(animated);
    } else if (host->presenting_) {
        host->presenting_->dismissPresented(animated);
    }
    // The completion runs even when there was nothing to dismiss.
    if (completion) completion();
}

void ViewController::performSegue(const std::string& identifier, const std::any& sender) {
    if (!storyboard_) {
        console::line("Screen has no segue with identifier " + identifier);
        return;
    }
    storyboard_->performSegue(*this, identifier, sender);
}

bool ViewController::becomeFirstResponder() {
    // The previous responder is replaced without being told.
    if (!canBecomeFirstResponder()) return false;
    firstResponderSlot() = this;
    return true;
}

bool ViewController::isFirstResponder() const { return firstResponderSlot() == this; }

void ViewController::deliverMotion(Motion motion) {
    // Only the current first responder receives the motion; with none, it is dropped.
    if (ViewController* responder = firstResponderSlot()) responder->motionEnded(motion);
}

}  // namespace ui
