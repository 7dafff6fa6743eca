/*
 * Keeps a stack of child controllers and shows the top one inside a content view, under a
 * NavigationBar. Children are held by QPointer, so a destroyed child drops out of every lookup.
 * Push and pop change the stack first and then call show. Show hides the outgoing view, puts the
 * incoming one in the content area, refreshes the bar and, while this controller is appearing,
 * wraps the change in appearance transitions. Nothing is shown until loadView has run; after that,
 * layout keeps the bar and content frames in step with the root view's bounds.
 */
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/accessibility/ReaderNotices.h"

#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/LayoutView.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/view/ViewHost.h"

namespace ui {

// The root becomes a child; a null root leaves the stack empty.
NavigationController::NavigationController(std::unique_ptr<ViewController> root) {
    if (root) {
        ViewController* raw = root.release();
        raw->attachToParent(this);
        stack_.emplace_back(raw);
    }
}

void NavigationController::loadView() {
    // The root view lays out the bar and the content area.
    auto root = std::make_unique<LayoutView>([this] { layout(); }, mainScreenBounds());
    root->setBackgroundColor(theme::color(theme::screenBackground));
    content_ = root->addSubview(std::make_unique<View>());
    bar_ = root->addSubview(std::make_unique<NavigationBar>());
    setView(std::move(root));
    // A first show has no outgoing screen, so there is no screenChanged call and nothing is
    // announced.
    if (ViewController* top = topViewController()) show(top, nullptr, false);
    layout();
}

NavigationBar& NavigationController::navigationBar() {
    // Loads the view if needed, so bar_ is set by the time it is dereferenced.
    view();
    return *bar_;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    if (bar_) bar_->setHidden(hidden);
    layout();
}

void NavigationController::layout() {
    if (!bar_ || !isViewLoaded()) return;
    const Rect b = viewIfLoaded()->bounds();
    // A hidden bar keeps its full-height frame, but the content starts at the top: in a view 800
    // tall with a 44-point bar, the content is 756 tall at y 44, or 800 tall at y 0 when the bar
    // is hidden.
    const double barHeight = barHidden_ ? 0 : theme::size(theme::navigationBarHeight);
    bar_->setFrame(Rect(0, 0, b.width(), theme::size(theme::navigationBarHeight)));
    content_->setFrame(Rect(0, barHeight, b.width(), std::max(0.0, b.height() - barHeight)));
    if (ViewController* top = topViewController(); top && top->isViewLoaded())
        top->viewIfLoaded()->setFrame(content_->bounds());
}

// Skips null entries left by destroyed children.
ViewController* NavigationController::topViewController() const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (*it) return *it;
    return nullptr;
}

std::vector<ViewController*> NavigationController::viewControllers() const {
    std::vector<ViewController*> list;
    for (const auto& c : stack_)
        if (c) list.push_back(c);
    return list;
}

std::vector<ViewController*> NavigationController::visibleChildren() const {
    if (ViewController* top = topViewController()) return {top};
    return {};
}

void NavigationController::show(ViewController* incoming, ViewController* outgoing, bool animated) {
    // Before loading, nothing is shown; loadView shows the top screen later.
    if (!isViewLoaded()) return;
    // Loaded: its root view is there.
    if (outgoing)
        if (ViewHost* win = ViewHost::of(*viewIfLoaded())) win->screenChanged();
    // Appearance callbacks run only while this controller is itself appearing; otherwise the views
    // swap silently.
    const bool visible = isAppearing();
    if (visible && outgoing) outgoing->beginAppearanceTransition(false, animated);
    if (visible && incoming) incoming->beginAppearanceTransition(true, animated);
    // The outgoing view is hidden, not removed, so a screen uncovered by a pop still has its view
    // in the content area.
    if (outgoing && outgoing->isViewLoaded()) outgoing->viewIfLoaded()->setHidden(true);
    if (incoming) {
        View* v = incoming->view();
        content_->addSubview(v);
        v->setHidden(false);
        v->setFrame(content_->bounds());
    }
    refreshBar();
    if (visible && outgoing) outgoing->endAppearanceTransition();
    if (visible && incoming) incoming->endAppearanceTransition();
    // A screen that arrives over another (a push, a pop) says its title to a screen reader,
    // which otherwise hears only the control the focus lands on.
    // (One that leaves, a pop, is named for the case where both have the same title.)
    const bool outgoingLeaves = outgoing && std::find(stack_.begin(), stack_.end(), QPointer<ViewController>(outgoing)) == stack_.end();
    if (visible && outgoing && incoming) announceScreen(*incoming->view(), outgoingLeaves ? outgoing->viewIfLoaded() : nullptr);
}

void NavigationController::refreshBar() {
    if (!bar_) return;
    ViewController* top = topViewController();
    const auto list = viewControllers();
    std::string backTitle;
    if (list.size() > 1) {
        // The back button is titled with the previous screen's title, or with "Atrás" if that is
        // empty. A single screen leaves the title empty, which hides the button.
        backTitle = list[list.size() - 2]->title();
        if (backTitle.empty()) backTitle = "Atr\u00e1s";
    }
    bar_->show(top ? &top->navigationItem() : nullptr, backTitle, [this] { popViewController(true); });
}

void NavigationController::pushViewController(std::unique_ptr<ViewController> controller, bool animated) {
    if (!controller) return;
    ViewController* outgoing = topViewController();
    ViewController* raw = controller.release();
    raw->attachToParent(this);
    stack_.emplace_back(raw);
    show(raw, outgoing, animated);
}

bool NavigationController::popViewController(bool animated) {
    const auto list = viewControllers();
    // The root is never popped.
    if (list.size() < 2) return false;
    ViewController* outgoing = list.back();
    // The stack changes before show, so the bar and the announcement see the stack after the pop.
    stack_.erase(std::remove(stack_.begin(), stack_.end(), QPointer<ViewController>(outgoing)), stack_.end());
    show(list[list.size() - 2], outgoing, animated);
    // The outgoing screen is detached only after show has finished with it.
    outgoing->removeFromParentViewController();
    return true;
}

bool NavigationController::performKeyCommand(KeyCommand command) {
    if (command != KeyCommand::back || !bar_ || barHidden_) return false;
    Button* back = bar_->backButton();
    if (!back || back->isHidden() || !back->isEnabled()) return false;
    // Sends the button's own actions, so a key press and a click share one path.
    back->sendActions(ControlEvent::touchUpInside);
    return true;
}

// Each pop runs a full show, announcement included; the loop stops when only the root is left.
void NavigationController::popToRootViewController(bool animated) {
    while (viewControllers().size() > 1) popViewController(animated);
}

}  // namespace ui
