#pragma once

#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/view/View.h"
#include "platform/ui/view/ViewOwner.h"

#include <QObject>
#include <QPointer>

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class NavigationController;
class Storyboard;
class StoryboardSegue;
class TabBarController;
class Window;

enum class ModalPresentationStyle {
    fullScreen,      // the presenter disappears underneath
    overFullScreen,  // the presenter stays visible (alerts, sheets)
    formSheet,       // a panel of the screen's preferred content size, centred over the presenter
};

enum class Motion { shake };

// What a key (or the mouse's back button) asks of the screens on top of a window.
enum class KeyCommand {
    escape,  // close what is on top (a panel, full screen playback)
    back,    // what the navigation bar's back button does
};

// One screen: owns its root view (created on first use), gets the life-cycle calls from
// whatever shows it, moves on through segues, presents other screens modally.
//
// Ownership: a container (window, navigation, tab bar) owns the controllers it shows, a
// presenter owns what it presents (Qt parent-child). Controllers that leave are deleted
// once control returns to the event loop, so a screen may remove or replace itself.
class ViewController : public QObject, public ViewOwner {
    Q_OBJECT
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The root view, loaded on first use: loadView() then viewDidLoad().
    View* view();
    View* viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }

    // The title; it is also the title of the navigation item and of the tab bar item.
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    NavigationItem& navigationItem() { return navigationItem_; }
    TabBarItem& tabBarItem() { return tabBarItem_; }

    // Life cycle, for subclasses.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Around every layout pass of the root view (a size change, setNeedsLayout).
    void viewWillLayoutSubviews() override {}
    void viewDidLayoutSubviews() override {}
    // A press on the root view that none of its subviews took (a tap beside the fields),
    // at these points of the root view.
    void touchesBegan(const std::vector<Point>& touches) override { (void)touches; }
    // The owner of the root view, as the view sees it (ViewOwner): a pane named by the title.
    ViewController* ownerController() override { return this; }
    View* ownedRootView() const override { return view_; }
    void describeRootView(AccessibleInfo& info) override;

    // The size this screen would like when shown as a panel (form sheet, popover); empty for
    // no preference. A presented form sheet follows changes at once.
    Size preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(Size size);
    // True between viewWillAppear and viewWillDisappear.
    bool isAppearing() const { return appearance_ == Appearance::appearing || appearance_ == Appearance::appeared; }
    bool hasAppeared() const { return appearance_ == Appearance::appeared; }

    // Containment.
    ViewController* parentViewController() const { return parent_; }
    std::vector<ViewController*> childViewControllers() const;
    ViewController* addChildViewController(std::unique_ptr<ViewController> child);
    // Leaves the parent; deleted later.
    void removeFromParentViewController();
    NavigationController* navigationController() const;
    TabBarController* tabBarController() const;

    // Modal presentation, from the outermost container of this screen. Animated, the screen
    // slides up from the bottom (a screen that leaves its presenter visible fades in) on the
    // animation clock, and viewDidAppear and the completion come when it has arrived.
    // Gives the screen shown, or null when it is refused because this screen already presents
    // one: a refused screen is never shown, its completion never runs, and it is deleted once
    // control returns to the event loop. Callers use the screen through the result only.
    ViewController* present(std::unique_ptr<ViewController> controller, bool animated,
                            std::function<void()> completion = {});
    // Dismisses what this screen presents or, when it presents nothing, this screen; animated,
    // the way it came in, reversed. The completion runs once it is gone.
    void dismiss(bool animated, std::function<void()> completion = {});
    // True while an animated presentation or dismissal is under way.
    bool isBeingPresented() const { return transitioning_ == Transition::presenting; }
    bool isBeingDismissed() const { return transitioning_ == Transition::dismissing; }
    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;
    ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }

    // Storyboard: the storyboard and scene this screen was created from, if any.
    Storyboard* storyboard() const { return storyboard_; }
    const std::string& sceneIdentifier() const { return scene_; }
    void performSegue(const std::string& identifier, const std::any& sender = {});
    virtual void prepare(StoryboardSegue& segue, const std::any& sender) {
        (void)segue;
        (void)sender;
    }

    // Responder: a screen that can become first responder receives motions.
    virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    bool isFirstResponder() const;
    virtual void motionEnded(Motion motion) { (void)motion; }
    // Delivers a motion to the current first responder screen, if any.
    static void deliverMotion(Motion motion);

    // The control the keyboard focus starts on when this screen appears; null (the default)
    // for the first useful one in reading order (`firstUsefulControl`).
    virtual View* preferredFocusView() const { return nullptr; }

    // A key command for this screen; true when it acted on it. Nothing by default.
    virtual bool performKeyCommand(KeyCommand command) {
        (void)command;
        return false;
    }
    // Offers the command to the visible children first (deepest first), then to this screen;
    // true when one of them acted on it.
    bool deliverKeyCommand(KeyCommand command);

    // The window this screen's view is in, if any.
    Window* window() const;

    // Appearance calls; containers drive them, and they reach the visible children.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // Container use: take this screen in as a child without adding its view anywhere.
    void attachToParent(ViewController* parent);
    void detachFromParent();

signals:
    void titleChanged();

protected:
    // The children that appear and disappear with this screen (all children by default).
    virtual std::vector<ViewController*> visibleChildren() const;
    // Replaces the root view (for loadView).
    void setView(std::unique_ptr<View> view);

private:
    friend class Storyboard;
    enum class Appearance { disappeared, appearing, appeared, disappearing };
    enum class Transition { none, presenting, dismissing };
    ViewController* outermost();
    void dismissPresented(bool animated, std::function<void()> completion);
    Rect presentedFrame(const Rect& container) const;

    QPointer<View> view_;
    bool loading_ = false;
    std::string title_;
    NavigationItem navigationItem_;
    TabBarItem tabBarItem_;
    Appearance appearance_ = Appearance::disappeared;
    bool appearanceAnimated_ = false;
    ViewController* parent_ = nullptr;
    std::vector<QPointer<ViewController>> children_;
    QPointer<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::fullScreen;
    Size preferredContentSize_;
    Transition transitioning_ = Transition::none;
    Storyboard* storyboard_ = nullptr;
    std::string scene_;
};

}  // namespace ui
