/*
 * Owns the tab screens as child controllers and shows one at a time in a content view. The content
 * view sits above an optional note band and the tab bar at the bottom. Tabs are held as weak
 * pointers, so deleted screens drop out of viewControllers(), and selected_ indexes that filtered
 * list. Replacing the list goes through adopt(), which detaches the screens that left and defers
 * showing the selection to the event loop. A selection change, by contrast, is shown at once. The
 * visible screen is swapped in one place only, showSelected(), which sends appearance calls only
 * when isAppearing() is true.
 */
#include "platform/ui/controllers/TabBarController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/LayoutView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/controllers/Wait.h"

#include <algorithm>

namespace ui {

TabBarController::TabBarController() = default;

void TabBarController::loadView() {
    // The root view lays out the bar and the content area.
    auto root = std::make_unique<LayoutView>([this] { layout(); }, mainScreenBounds());
    root->setBackgroundColor(theme::color(theme::screenBackground));
    content_ = root->addSubview(std::make_unique<View>());
    note_ = root->addSubview(std::make_unique<Label>());
    note_->setFont(theme::font(theme::noteBandText));
    note_->setTextColor(theme::color(theme::primaryText));
    note_->setBackgroundColor(theme::color(theme::seasonsBackground));
    note_->setTextAlignment(TextAlignment::center);
    note_->setNumberOfLines(2);
    note_->setText(noteText_);
    note_->setHidden(noteText_.empty());
    bar_ = root->addSubview(std::make_unique<TabBar>());
    // A click on the tab already selected starts that tab over instead of selecting it again.
    bar_->onSelect = [this](int index) {
        if (index == selected_) return reselect();
        setSelectedIndex(index);
    };
    setView(std::move(root));
    layout();
    // Tabs set before the view existed are shown here, since showSelected does nothing until the
    // view is loaded. layout() runs first so the content area already has its size.
    showSelected();
}

Label* TabBarController::noteLabel() const { return note_.data(); }

void TabBarController::setNote(const std::string& text) {
    // Unchanged text returns early and skips a relayout.
    if (text == noteText_) return;
    noteText_ = text;
    // Before the view loads, only the text is kept; loadView applies it later.
    if (!note_ || !viewIfLoaded()) return;
    note_->setText(text);
    note_->setHidden(text.empty());
    layout();
}

TabBar& TabBarController::tabBar() {
    // Forces the view to load so that bar_ is set.
    view();
    return *bar_;
}

void TabBarController::layout() {
    if (!bar_ || !viewIfLoaded()) return;
    const Rect b = viewIfLoaded()->bounds();
    const double h = theme::size(theme::tabBarHeight);
    // Example: bounds 400 high, bar 50, note 40. The bar goes at y 350, the note at y 310, and the
    // content is 310 high. Each value is clamped at 0 for very short views.
    bar_->setFrame(Rect(0, std::max(0.0, b.height() - h), b.width(), h));
    const double noteHeight = noteText_.empty() ? 0 : theme::size(theme::noteBandHeight);
    if (note_) note_->setFrame(Rect(0, std::max(0.0, b.height() - h - noteHeight), b.width(), noteHeight));
    content_->setFrame(Rect(0, 0, b.width(), std::max(0.0, b.height() - h - noteHeight)));
    if (shown_ && shown_->isViewLoaded()) shown_->viewIfLoaded()->setFrame(content_->bounds());
}

std::vector<ViewController*> TabBarController::viewControllers() const {
    std::vector<ViewController*> list;
    // A tab's weak pointer turns null when its screen is deleted. Skipping those keeps selected_
    // an index into live screens.
    for (const auto& c : tabs_)
        if (c) list.push_back(c);
    return list;
}

ViewController* TabBarController::selectedViewController() const {
    const auto list = viewControllers();
    if (selected_ < 0 || selected_ >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(selected_)];
}

std::vector<ViewController*> TabBarController::visibleChildren() const {
    if (shown_) return {shown_.data()};
    return {};
}

void TabBarController::setViewControllers(std::vector<std::unique_ptr<ViewController>> controllers) {
    std::vector<ViewController*> list;
    for (auto& c : controllers) list.push_back(c.release());
    adopt(std::move(list));
}

void TabBarController::setViewControllers(const std::vector<ViewController*>& controllers) {
    adopt(controllers);
}

void TabBarController::adopt(std::vector<ViewController*> list) {
    // Remembered before any detaching, so the selection can follow the same screen to its new
    // position.
    ViewController* previouslySelected = selectedViewController();
    const int previousIndex = selected_;
    for (ViewController* old : viewControllers()) {
        if (std::find(list.begin(), list.end(), old) != list.end()) continue;
        // A leaving screen that is on view gets an immediate disappear (only while this controller
        // is appearing). It is also hidden so it no longer shows in the content area.
        if (old == shown_) {
            if (isAppearing()) {
                old->beginAppearanceTransition(false, false);
                old->endAppearanceTransition();
            }
            if (View* v = old->viewIfLoaded()) v->setHidden(true);
            shown_ = nullptr;
        }
        old->removeFromParentViewController();
    }
    tabs_.clear();
    for (ViewController* c : list) {
        // attachToParent returns early for screens already parented here, so screens that stay are
        // not added to children_ twice.
        c->attachToParent(this);
        tabs_.emplace_back(c);
    }
    // Example: tabs A,B,C with B selected. New list C,B: the selection follows B to index 1. New
    // list A,C: index 1 is still valid, so C is selected. New list A: the selection goes to 0.
    auto it = std::find(list.begin(), list.end(), previouslySelected);
    if (previouslySelected && it != list.end()) selected_ = static_cast<int>(it - list.begin());
    else if (previousIndex >= 0 && previousIndex < static_cast<int>(list.size())) selected_ = previousIndex;
    else selected_ = 0;
    // The new selection is shown on the next pass of the event loop, so a tab that removes
    // tabs while it loads does not see its own removal run into it.
    scheduleShowSelected();
}

void TabBarController::setSelectedIndex(int index) {
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= static_cast<int>(viewControllers().size())) return;
    selected_ = index;
    showSelected();
}

void TabBarController::reselect() {
    ViewController* tab = selectedViewController();
    if (!tab) return;
    // The tab starts over: a wait on it is left, and a navigation stack goes back to its first
    // screen.
    if (View* v = tab->viewIfLoaded()) leaveWaitsIn(*v);
    // Pops without animation.
    if (auto* stack = qobject_cast<NavigationController*>(tab)) stack->popToRootViewController(false);
}

void TabBarController::scheduleShowSelected() {
    // Several adopt calls before the event loop runs collapse into one show.
    if (showPending_) return;
    showPending_ = true;
    QPointer<TabBarController> self(this);
    dispatch::main().async([self] {
        // The controller may be deleted before the queued call runs; the weak pointer makes that a
        // no-op.
        if (!self) return;
        self->showPending_ = false;
        self->showSelected();
    });
}

namespace {

// A tab's title: its own item's, else its title, else (a navigation stack) its root screen's.
std::string tabTitle(ViewController* tab) {
    if (!tab->tabBarItem().title.empty()) return tab->tabBarItem().title;
    if (!tab->title().empty()) return tab->title();
    if (auto* nav = qobject_cast<NavigationController*>(tab)) {
        auto stack = nav->viewControllers();
        // Recurses into the stack's first screen, so a stack with no title of its own takes its
        // root screen's title.
        if (!stack.empty()) return tabTitle(stack.front());
    }
    return {};
}

}  // namespace

void TabBarController::refreshTitles() {
    // bar_ exists only once loadView has run.
    if (!isViewLoaded()) return;
    std::vector<std::string> titles;
    for (ViewController* c : viewControllers()) titles.push_back(tabTitle(c));
    bar_->setItems(std::move(titles), selected_);
}

void TabBarController::showSelected() {
    if (!isViewLoaded()) return;
    refreshTitles();
    ViewController* incoming = selectedViewController();
    ViewController* outgoing = shown_;
    // If the same screen is still selected, only the titles needed refreshing.
    if (incoming == outgoing) return;
    const bool visible = isAppearing();
    // shown_ is set before the appearance calls, so visibleChildren already reports the incoming
    // screen to them.
    shown_ = incoming;
    if (visible && outgoing) outgoing->beginAppearanceTransition(false, false);
    if (visible && incoming) incoming->beginAppearanceTransition(true, false);
    if (outgoing && outgoing->isViewLoaded()) outgoing->viewIfLoaded()->setHidden(true);
    // Rechecks that the appearance calls above did not change the shown screen.
    if (incoming && incoming == shown_) {
        // view() loads the incoming screen's view on its first show. addSubview then moves that
        // view into the content area.
        View* v = incoming->view();
        content_->addSubview(v);
        v->setHidden(false);
        v->setFrame(content_->bounds());
    }
    // End calls come after the view swap, outgoing first, in the same order as the begin calls.
    if (visible && outgoing) outgoing->endAppearanceTransition();
    if (visible && incoming) incoming->endAppearanceTransition();
}

}  // namespace ui
