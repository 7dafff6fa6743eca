/*
 * Tests how a storyboard builds screens from scene factories registered by name and moves between
 * them along named segues of three kinds: pushed onto a navigation stack, presented modally, or
 * swapping the window's root. Each screen derived from Noting appends its life-cycle calls to one
 * shared journal, so a test can compare the exact order of calls across two screens. The fixture
 * clears the journal and the named storyboard before each test and then registers the same scenes
 * and segues, so every test starts from one known board.
 */
#include "UiScopes.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/Window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <vector>

namespace {

// Shared by every Noting instance; tests clear it again after setting up the window so that only
// the calls of the step under test are compared.
std::vector<std::string> journal;

// A screen that notes its life cycle.
class Noting : public ui::ViewController {
public:
    explicit Noting(std::string name) : name_(std::move(name)) {}
    void viewDidLoad() override { journal.push_back(name_ + ".viewDidLoad"); }
    void viewWillAppear(bool) override { journal.push_back(name_ + ".viewWillAppear"); }
    void viewDidAppear(bool) override { journal.push_back(name_ + ".viewDidAppear"); }
    void viewWillDisappear(bool) override { journal.push_back(name_ + ".viewWillDisappear"); }
    void viewDidDisappear(bool) override { journal.push_back(name_ + ".viewDidDisappear"); }

private:
    std::string name_;
};

class DetailScreen : public Noting {
public:
    DetailScreen() : Noting("detail") {}
    // Filled in by ListScreen::prepare; the test checks that it was already set when viewDidLoad
    // ran, which shows prepare runs before the destination loads.
    std::string media;  // set by the opener before the view loads
    void viewDidLoad() override {
        Noting::viewDidLoad();
        loadedWith = media;
        setTitle(media);
    }
    std::string loadedWith;
};

class ListScreen : public Noting {
public:
    ListScreen() : Noting("list") {}
    // The value prepare hands to a detail screen, which then becomes its title, so the navigation
    // bar is expected to show "Dark".
    std::string chosen = "Dark";
    std::string lastSegue;
    std::any lastSender;
    // Records the segue and sender for later checks; media is set only when the destination is a
    // DetailScreen.
    void prepare(ui::StoryboardSegue& segue, const std::any& sender) override {
        journal.push_back("list.prepare");
        lastSegue = segue.identifier();
        lastSender = sender;
        if (auto* detail = segue.destinationAs<DetailScreen>()) detail->media = chosen;
    }
};

class StoryboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        board = &ui::Storyboard::named("StoryboardTest");
        board->clear();
        board->registerScene("list", [] { return std::make_unique<ListScreen>(); });
        board->registerScene("toDetailScene", [] { return std::make_unique<DetailScreen>(); });
        // Captures the fixture so the board is read when the scene is built, and roots a
        // navigation controller at a freshly made list scene.
        board->registerScene("nav", [this] {
            return std::make_unique<ui::NavigationController>(board->instantiateViewController("list"));
        });
        board->registerSegue("list", "toDetail", "toDetailScene", ui::SegueKind::show);
        board->registerSegue("list", "modal", "toDetailScene", ui::SegueKind::present);
        // An empty source scene: the last test fires "Logged" from a detail screen and it works,
        // while "toDetail", registered only for "list", does nothing there.
        board->registerSegue("", "Logged", "list", ui::SegueKind::replaceRoot);
        board->setInitialScene("nav");
    }
    ui::Storyboard* board = nullptr;
};

TEST_F(StoryboardTest, PushSegueWithPrepareAndLifeCycle) {
    ui::Window window;
    window.setRootViewController(board->instantiateInitialViewController());
    window.makeKeyAndVisible();
    auto* nav = qobject_cast<ui::NavigationController*>(window.rootViewController());
    ASSERT_NE(nav, nullptr);
    auto* list = dynamic_cast<ListScreen*>(nav->topViewController());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->sceneIdentifier(), "list");
    EXPECT_EQ(list->storyboard(), board);
    EXPECT_EQ(list->navigationController(), nav);
    EXPECT_EQ(journal, (std::vector<std::string>{"list.viewDidLoad", "list.viewWillAppear", "list.viewDidAppear"}));

    journal.clear();
    list->setTitle("Series");
    list->performSegue("toDetail", std::string("cell 3"));
    auto* detail = dynamic_cast<DetailScreen*>(nav->topViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->loadedWith, "Dark");  // prepare ran before the view loaded
    EXPECT_EQ(list->lastSegue, "toDetail");
    EXPECT_EQ(std::any_cast<std::string>(list->lastSender), "cell 3");
    // Prepare comes first; the list is told it will disappear before the detail even loads, and it
    // has fully disappeared before the detail has fully appeared.
    EXPECT_EQ(journal, (std::vector<std::string>{"list.prepare", "list.viewWillDisappear", "detail.viewDidLoad",
                                                 "detail.viewWillAppear", "list.viewDidDisappear",
                                                 "detail.viewDidAppear"}));
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->navigationBar().shownTitle(), "Dark");
    ASSERT_FALSE(nav->navigationBar().backButton()->isHidden());
    // The back button's label is built from the list's title "Series", set just before the segue,
    // not from the detail's title.
    EXPECT_EQ(nav->navigationBar().backButton()->title(), "\u2039 Series");

    // The back button pops the detail; it goes once control returns to the event loop.
    QPointer<ui::ViewController> gone(detail);
    nav->navigationBar().backButton()->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(nav->topViewController(), list);
    // Delivering the posted DeferredDelete events here deletes the popped detail, so the QPointer
    // can be checked without running an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(StoryboardTest, ModalSegueAndDismiss) {
    // With the manual clock, animations wait until finishAll, which lets the test see the dismiss
    // completion before and after the slide ends.
    testkit::ManualClock clock;
    ui::Window window;
    window.setRootViewController(board->instantiateViewController("list"));
    window.makeKeyAndVisible();
    auto* list = dynamic_cast<ListScreen*>(window.rootViewController());
    journal.clear();
    list->performSegue("modal");
    auto* detail = dynamic_cast<DetailScreen*>(list->presentedViewController());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->presentingViewController(), list);
    EXPECT_EQ(window.topmostViewController(), detail);
    EXPECT_TRUE(detail->view()->isDescendant(&window));
    EXPECT_FALSE(list->hasAppeared());  // a full-screen presentation covers it

    bool completed = false;
    detail->dismiss(true, [&] { completed = true; });
    EXPECT_FALSE(completed);  // it slides away first
    clock->finishAll();
    EXPECT_TRUE(completed);
    EXPECT_EQ(list->presentedViewController(), nullptr);
    EXPECT_TRUE(list->hasAppeared());
    // A second presentation works again; presenting twice at once does not.
    list->performSegue("modal");
    auto* first = list->presentedViewController();
    // The list still presents something, so this second segue leaves the first presented screen in
    // place.
    list->performSegue("modal");
    EXPECT_EQ(list->presentedViewController(), first);
}

TEST_F(StoryboardTest, ReplaceRootAndUnknownSegue) {
    ui::Window window;
    window.setRootViewController(board->instantiateViewController("toDetailScene"));
    window.makeKeyAndVisible();
    QPointer<ui::ViewController> old(window.rootViewController());
    // A detail scene has no "toDetail" segue: nothing happens.
    old->performSegue("toDetail");
    EXPECT_EQ(window.rootViewController(), old.data());
    old->performSegue("Logged");
    EXPECT_NE(dynamic_cast<ListScreen*>(window.rootViewController()), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    // An unregistered scene name yields no controller at all.
    EXPECT_EQ(board->instantiateViewController("nope"), nullptr);
}

}  // namespace
