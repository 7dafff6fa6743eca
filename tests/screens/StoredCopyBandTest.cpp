// The band that says the app shows what it has stored while the site cannot be reached, over
// the main tab bar: there as soon as a site request fails for the site as a whole, gone as soon
// as the site answers again, and the stored lists shown whole meanwhile.
#include "LoadTimeLimit.h"
#include "ScreensTest.h"

#include "downloads/engine/Config.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBar.h"
#include "screens/BaseTabBarController.h"
#include "screens/SeriesViewController.h"
#include "screens/TitleOpening.h"
#include "site/SiteReach.h"
#include "site/SiteRequest.h"
#include "support/LoadWait.h"

#include <QTimer>

namespace {

class StoredCopyBandTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        if (HasFatalFailure()) return;
        Config::shared().versionChecked = true;
        UserDefaults::standard().set("user", testkit::FakeSite::userName);
        // Whatever an earlier test left: the site answers.
        answerOnce();
    }
    void TearDown() override {
        site->setDown(false);
        answerOnce();
        ScreensTest::TearDown();
        UserDefaults::standard().remove("user");
    }
    // One request to the site, waited for.
    void answerOnce() {
        bool done = false;
        site::getPage(site->url() + "/", [&](const net::HttpResponse&) { done = true; });
        testkit::waitUntil([&] { return done; });
    }
    bool bandShown() const {
        auto* note = mainView ? mainView->noteLabel() : nullptr;
        return note && !note->isHidden() && note->text() == site::kStoredCopyNote;
    }

    BaseTabBarController* mainView = nullptr;
};

TEST_F(StoredCopyBandTest, TheSiteDownOrFailingShowsTheStoredListsAndSaysSoUntilItAnswers) {
    struct Case {
        const char* what;
        int status;  // 0: the site is down
    };
    for (const Case& c : {Case{"connection refused", 0}, Case{"every page 500", 500}}) {
        SCOPED_TRACE(c.what);
        const std::string id = std::string("f").append(std::to_string(c.status));
        MyMedia::shared().followingSeries = {storeTitle(id, "Seguida", "Following")};
        if (c.status) site->serveText("/.*", "<html>error</html>", c.status);
        site->setDown(c.status == 0);

        auto view = makeMainView();
        mainView = view.get();
        window = std::make_unique<ui::Window>(ui::mainScreenBounds());
        window->setRootViewController(std::move(view));
        window->makeKeyAndVisible();
        auto* stack = dynamic_cast<ui::NavigationController*>(mainView->viewControllers().front());
        ASSERT_NE(stack, nullptr);
        auto* lists = dynamic_cast<SeriesViewController*>(stack->viewControllers().front());
        ASSERT_NE(lists, nullptr);
        // The room above the tab bar: the screens' whole height without the band.
        const double fullHeight = mainView->view()->bounds().height() - mainView->tabBar().frame().height();

        // The lists' sync fails: the stored list stays, and the band says why it is what shows.
        ASSERT_TRUE(testkit::waitUntil([&] { return bandShown(); }));
        ASSERT_TRUE(lists->siguiendoData());
        const auto stored = storedUserList(*database, "Following", true);
        ASSERT_EQ(lists->siguiendoData()->size(), stored.size());
        EXPECT_EQ(lists->siguiendoData()->back()->id(), id);
        EXPECT_EQ(stored.back()->id(), id);
        EXPECT_LT(stack->view()->frame().height(), fullHeight);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

        // The site answers again, to any request: the band goes, no restart.
        site->setDown(false);
        site->reset();
        answerOnce();
        EXPECT_FALSE(bandShown());
        EXPECT_TRUE(mainView->noteLabel()->isHidden());
        EXPECT_EQ(stack->view()->frame().height(), fullHeight);
        window.reset();
        mainView = nullptr;
        testkit::pumpFor(20ms);
    }
}

// While the site is out of reach, the app asks it now and then, so that the band goes when it
// comes back even if the user asks nothing.
TEST_F(StoredCopyBandTest, TheBandGoesByItselfWhenTheSiteComesBack) {
    site->setDown(true);
    auto view = makeMainView();
    mainView = view.get();
    window = std::make_unique<ui::Window>(ui::mainScreenBounds());
    window->setRootViewController(std::move(view));
    window->makeKeyAndVisible();
    ASSERT_TRUE(testkit::waitUntil([&] { return bandShown(); }));
    site->setDown(false);
    EXPECT_TRUE(testkit::waitUntil([&] { return !bandShown(); }, BaseTabBarController::kReachProbeInterval + 5s));
    EXPECT_FALSE(site::siteOutOfReach());
}

// A site that takes connections and never answers gets one probe at a time, not one every
// interval until every connection to it is taken.
TEST_F(StoredCopyBandTest, TheSiteGetsOneProbeAtATimeWhenItNeverAnswers) {
    // Every page fails, so that nothing but the probes' answers could bring the site back.
    site->serveText(".*", "<html>error</html>", 503);
    auto view = makeMainView();
    mainView = view.get();
    window = std::make_unique<ui::Window>(ui::mainScreenBounds());
    window->setRootViewController(std::move(view));
    window->makeKeyAndVisible();
    answerOnce();
    ASSERT_TRUE(testkit::waitUntil([&] { return bandShown(); }));
    QTimer* probe = nullptr;
    for (QTimer* timer : mainView->findChildren<QTimer*>()) {
        if (timer->interval() == std::chrono::milliseconds(BaseTabBarController::kReachProbeInterval).count()) probe = timer;
    }
    ASSERT_NE(probe, nullptr);
    probe->setInterval(50);
    probe->start();

    site->pages().close();
    site->server().clearRequests();
    testkit::pumpFor(1s);
    EXPECT_EQ(site->requestsTo("/").size(), 1u);
    // Answered, the next probe goes.
    site->pages().open();
    EXPECT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/").size() >= 3; })) << site->requestsTo("/").size() << " active " << probe->isActive() << " band " << bandShown();
}

// While the site is out of reach a load alert says what put it out of reach, the opening of a
// title's details included (after the title's name); once the site answers, the alerts say the
// load did not come.
TEST_F(StoredCopyBandTest, LoadAlertsNameWhatPutTheSiteOutOfReach) {
    const std::string generic = "No han llegado las listas. Comprueba tu conexi\u00f3n e int\u00e9ntalo de nuevo.";
    const std::string title = "No han llegado los datos de \u00abFargo\u00bb. Comprueba tu conexi\u00f3n e int\u00e9ntalo de nuevo.";
    EXPECT_EQ(loadFailedMessage("las listas"), generic);
    EXPECT_EQ(titleNotLoadedMessage("Fargo"), title);
    struct Case {
        const char* what;
        int status;  // 0: the site is down
        std::string message;
    };
    for (const Case& c : {Case{"down", 0, "No se puede conectar con la web. Comprueba tu conexi\u00f3n."},
                          Case{"failing", 503, "La web no responde ahora (error 503)."}}) {
        SCOPED_TRACE(c.what);
        if (c.status) site->serveText("/", "<html>error</html>", c.status);
        site->setDown(c.status == 0);
        answerOnce();
        EXPECT_EQ(loadFailedMessage("las listas"), c.message);
        EXPECT_EQ(titleNotLoadedMessage("Fargo"), "No han llegado los datos de \u00abFargo\u00bb. " + c.message);
        site->setDown(false);
        site->reset();
        answerOnce();
        EXPECT_EQ(loadFailedMessage("las listas"), generic);
        EXPECT_EQ(titleNotLoadedMessage("Fargo"), title);
    }
}

// A load alert says the site's state when it shows, not when the load began: begun while the
// site was out of reach, the load that ran out of time after the site answered again did not come.
TEST_F(StoredCopyBandTest, ALoadAlertSaysTheSitesStateWhenItShowsNotWhenTheLoadBegan) {
    testkit::ShortLoadTimeLimit limit(400ms);
    window = std::make_unique<ui::Window>(ui::mainScreenBounds());
    window->setRootViewController(std::make_unique<ui::ViewController>());
    window->makeKeyAndVisible();
    ui::ViewController& screen = *window->rootViewController();
    const std::string failing = "La web no responde ahora (error 503).";
    const std::string generic = "No ha llegado la b\u00fasqueda. Comprueba tu conexi\u00f3n e int\u00e9ntalo de nuevo.";
    for (const bool backMeanwhile : {true, false}) {
        SCOPED_TRACE(backMeanwhile ? "the site back meanwhile" : "the site still failing");
        site->serveText("/", "<html>error</html>", 503);
        answerOnce();
        ASSERT_TRUE(site::siteOutOfReach());
        showLoadWait(screen, {}, {[] { return loadFailedMessage("la b\u00fasqueda"); }, {}, {}});
        if (backMeanwhile) {
            site->reset();
            answerOnce();
            ASSERT_FALSE(site::siteOutOfReach());
        }
        auto* alert = static_cast<ui::AlertController*>(nullptr);
        ASSERT_TRUE(testkit::waitUntil([&] {
            alert = dynamic_cast<ui::AlertController*>(screen.presentedViewController());
            return alert != nullptr;
        }));
        EXPECT_EQ(alert->message(), backMeanwhile ? generic : failing);
        alert->pressAction(kCancelAction);
        ASSERT_TRUE(testkit::waitUntil([&] { return !screen.presentedViewController(); }));
        site->reset();
        answerOnce();
    }
}

}  // namespace
