#include "ShellTest.h"
#include "UserInput.h"
#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/ListaUsuario.h"
#include "model/MyMedia.h"
#include "model/StoredLists.h"
#include "platform/foundation/Settings.h"
#include "platform/net/cookies/CookieFile.h"
#include "platform/net/cookies/CookieStorage.h"
#include "platform/services/AudioSession.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/PushMessaging.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controllers/DefaultButtonMark.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/TableView.h"
#include "screens/AppDelegate.h"
#include "screens/BaseTabBarController.h"
#include "screens/LoginController.h"
#include "screens/MiCuentaTableViewController.h"
#include "screens/ServerNotice.h"
#include "screens/SessionLapseNotice.h"
#include "site/Account.h"
#include "site/Scrapper.h"
#include "site/SeasonsPage.h"
#include "site/SessionLapse.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkCookie>

#include <gtest/gtest.h>

namespace {

class Account : public ShellTest {
protected:
    // The main view as the window's root, its account tab selected.
    MiCuentaTableViewController& showAccount() {
        window->setRootViewController(ui::Storyboard::named("Main").instantiateViewController("MainView"));
        auto* tabs = dynamic_cast<BaseTabBarController*>(window->rootViewController());
        EXPECT_NE(tabs, nullptr);
        const auto screens = tabs->viewControllers();
        tabs->setSelectedIndex(static_cast<int>(screens.size()) - 1);
        auto* stack = dynamic_cast<ui::NavigationController*>(screens.back());
        auto* account = dynamic_cast<MiCuentaTableViewController*>(stack->topViewController());
        EXPECT_NE(account, nullptr);
        account->view();
        return *account;
    }
};

QNetworkCookie cookie(const char* name, const char* value) { return QNetworkCookie(name, value); }

// A cookie the storage keeps across launches.
QNetworkCookie lastingCookie(const char* name, const char* value) {
    QNetworkCookie lasting(name, value);
    lasting.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
    return lasting;
}

// The ring that marks the button Enter presses on an alert: the button it surrounds, how far
// outside the button it stands on each side, and its colour; "" for no ring, "2 rings" for two.
struct EnterMark {
    std::string button;
    QMargins outset;
    QColor color;
};

EnterMark enterMark(const ui::AlertView& alert) {
    ui::View* overlay = alert.view();
    if (!overlay) return {"no alert view", {}, {}};
    const auto rings = overlay->findChildren<ui::View*>(QLatin1String(ui::kDefaultButtonMarkName));
    if (rings.size() != 1) return {rings.empty() ? "" : std::to_string(rings.size()) + " rings", {}, {}};
    const QRect ring(rings.front()->mapTo(overlay, QPoint(0, 0)), rings.front()->size());
    for (ui::Button* button : overlay->findChildren<ui::Button*>()) {
        const QRect around(button->mapTo(overlay, QPoint(0, 0)), button->size());
        if (around.center() != ring.center()) continue;
        return {button->currentTitle(),
                QMargins(around.left() - ring.left(), around.top() - ring.top(), ring.right() - around.right(),
                         ring.bottom() - around.bottom()),
                rings.front()->layer().borderColor()};
    }
    return {"?", {}, {}};
}

}  // namespace

TEST_F(Account, FirstScreenFollowsLoggedAndLaunchStartsThePlatformServices) {
    for (bool logged : {false, true}) {
        SCOPED_TRACE(logged);
        site::sessionRestored();
        UserDefaults::standard().set("logged", logged);
        window->setRootViewController(ui::Storyboard::named("Main").instantiateInitialViewController());
        AppDelegate delegate;
        delegate.setWindow(window.get());
        ui::Application::shared().setApplicationIconBadgeNumber(3);
        EXPECT_TRUE(delegate.didFinishLaunching(ui::Application::shared()));
        if (logged) {
            // The scene itself, not inside the Cast container.
            EXPECT_NE(dynamic_cast<BaseTabBarController*>(window->rootViewController()), nullptr);
            // The fake site serves its home page to a visitor: the session check finds the session
            // lapsed and brings up the login screen, whose own check ends here, not in the next test.
            ASSERT_TRUE(testkit::waitUntil(
                [&] { return dynamic_cast<LoginController*>(window->rootViewController()) != nullptr; },
                std::chrono::seconds(30)));
            auto* login = dynamic_cast<LoginController*>(window->rootViewController());
            EXPECT_TRUE(testkit::waitUntil([&] { return !login->captchaImage->image().isNull(); }, std::chrono::seconds(30)));
        } else {
            auto* login = dynamic_cast<LoginController*>(window->rootViewController());
            ASSERT_NE(login, nullptr);
            // Its session check ends here, not in the next test.
            EXPECT_TRUE(testkit::waitUntil([&] { return !login->captchaImage->image().isNull(); }));
        }
        EXPECT_TRUE(window->clipsToBounds());
        const ui::Size smallest = AppDelegate::minimumWindowSize();
        EXPECT_EQ(window->minimumSize(), QSize(static_cast<int>(smallest.width()), static_cast<int>(smallest.height())));
        EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
        EXPECT_TRUE(services::CrashReporter::isStarted());
        EXPECT_EQ(services::PushMessaging::shared().delegate(), &delegate);
        EXPECT_TRUE(services::PushMessaging::shared().isRegisteredForRemoteNotifications());
        EXPECT_EQ(services::UserNotificationCenter::current().delegate(), &delegate);
        EXPECT_EQ(services::AudioSession::shared().category(), services::AudioCategory::playback);
        EXPECT_EQ(db::Database::defaultConfiguration().schemaVersion, catalogueSchemaVersion);
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
    site::sessionRestored();
}

TEST_F(Account, StartUpAsksTheSiteWhetherTheStoredSessionStillHolds) {
    auto seen = std::make_shared<Capitulo>();
    seen->setId("m-1-1");
    seen->setVisto(true);
    write([&] { database->add(seen); });
    enum class Home { signedIn, visitor, notice };  // what the home page is for the stored cookies
    struct Case {
        const char* what;
        Home home;
        bool newLoginFirst;  // the user signs in again before the check's answer lands
    };
    const Case cases[] = {
        {"the session holds", Home::signedIn, false},
        {"the session has lapsed", Home::visitor, false},
        {"a maintenance notice says nothing of the session", Home::notice, false},
        {"the session lapsed and the user signed in again before the check answered", Home::visitor, true},
    };
    auto& fakeSite = testkit::FakeSite::shared();
    testkit::Gate held;  // outlives the routes that wait at it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site::sessionRestored();
        fakeSite.reset();
        fakeSite.setSignedIn(c.home == Home::signedIn);
        if (c.home == Home::notice) fakeSite.servePage("/", "notice.html");
        if (c.newLoginFirst) {
            held.close();
            const std::string visitorHome = fakeSite.page("home.html");
            fakeSite.server().route("GET", "/", [&held, visitorHome](const httplib::Request&, httplib::Response& res) {
                held.wait();
                res.set_content(visitorHome, "text/html; charset=utf-8");
            });
        }
        UserDefaults::standard().set("logged", true);
        UserDefaults::standard().set("user", std::string(testkit::FakeSite::userName));
        site::recordCurrentSeasonEpisode("m", std::string("1x3"));
        window->setRootViewController(ui::Storyboard::named("Main").instantiateInitialViewController());
        AppDelegate delegate;
        delegate.setWindow(window.get());
        ASSERT_TRUE(delegate.didFinishLaunching(ui::Application::shared()));
        // The login screen the launch replaced goes as it does once the app's event loop turns;
        // the test's own loops would keep it, and its late session check, alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(testkit::waitUntil([&] { return !fakeSite.requestsTo("/").empty(); }));
        if (c.newLoginFirst) {
            // A title page found the lapse first and the user signed in again: the check's
            // late "signed out" speaks of the session that ended.
            site::Account::shared().signedIn(testkit::FakeSite::userName);
            held.open();
        }
        if (c.home != Home::visitor || c.newLoginFirst) {
            // The check has answered once a check asked after it has: its verdict has run.
            ASSERT_TRUE(testkit::waitUntil([&] { return fakeSite.server().answering() == 0; }));
            std::optional<Scrapper::SessionState> after;
            Scrapper::shared().verifySession([&](Scrapper::SessionState state) { after = state; });
            ASSERT_TRUE(testkit::waitUntil([&] { return after.has_value(); }));
            ASSERT_TRUE(testkit::mainQueuePassed());
            // The main view stays (the Cast container may have taken it in by now).
            EXPECT_NE(window->rootViewController(), nullptr);
            EXPECT_EQ(dynamic_cast<LoginController*>(window->rootViewController()), nullptr);
            std::vector<std::string> alerts;
            for (const auto& alert : ui::AlertView::visibleAlerts()) alerts.push_back(alert->title() + ": " + alert->subtitle());
            EXPECT_EQ(alerts, std::vector<std::string>{});
            EXPECT_TRUE(UserDefaults::standard().boolean("logged"));
        } else {
            // Told once, and taken to sign in; nothing of the account is forgotten.
            ASSERT_TRUE(testkit::waitUntil([&] { return topAlert() != nullptr; }));
            EXPECT_EQ(topAlert()->title(), kSessionLapseTitle);
            EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
            auto* login = dynamic_cast<LoginController*>(window->rootViewController());
            ASSERT_NE(login, nullptr);
            EXPECT_FALSE(UserDefaults::standard().boolean("logged"));
            EXPECT_EQ(UserDefaults::standard().string("user"), std::string(testkit::FakeSite::userName));
            // Its session check ends here, not in the next test.
            EXPECT_TRUE(testkit::waitUntil([&] { return !login->captchaImage->image().isNull(); }));
        }
        EXPECT_TRUE(database->object<Capitulo>("m-1-1")->visto());
        EXPECT_EQ(site::currentSeasonEpisode("m"), "1x3");
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
    }
    fakeSite.reset();
    site::sessionRestored();
}

// After a lapse the login screen comes with the lapsed account's e-mail in its field and the
// password field takes the keys once the alert is answered. The guest's shared account fills
// in nothing, and an e-mail typed on a login screen that was open already stays.
TEST_F(Account, TheLoginScreenAfterALapseHasTheAccountsEmailAndThePasswordTakesTheKeys) {
    const std::string account = testkit::FakeSite::userName;
    struct Case {
        const char* what;
        std::string user;     // the account whose session lapsed
        std::string typed;    // the e-mail on a login screen open already, "" for the main view
        std::string shown;    // the e-mail field after the lapse
        bool passwordEdits;
    };
    const Case cases[] = {
        {"an account", account, "", account, true},
        {"the guest", settings::guestUser.value(), "", "", false},
        {"an open login screen with an e-mail typed", account, "otra@example.com", "otra@example.com", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserDefaults::standard().set("user", c.user);
        UserDefaults::standard().set("logged", true);
        if (c.typed.empty()) {
            showAccount();
        } else {
            window->setRootViewController(ui::Storyboard::named("Main").instantiateViewController("login"));
            auto* open = dynamic_cast<LoginController*>(window->rootViewController());
            ASSERT_NE(open, nullptr);
            open->view();
            open->user->setText(c.typed);
        }
        showSessionLapse(window.get());
        auto* login = dynamic_cast<LoginController*>(window->rootViewController());
        ASSERT_NE(login, nullptr);
        ASSERT_NE(topAlert(), nullptr);
        EXPECT_EQ(topAlert()->title(), kSessionLapseTitle);
        EXPECT_EQ(login->user->text(), c.shown);

        testkit::keyClick(*window, Qt::Key_Return);  // "De acuerdo"
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        EXPECT_EQ(login->password->isEditing(), c.passwordEdits);
        if (c.passwordEdits) {
            testkit::typeText(*window, "clave");
            EXPECT_EQ(login->password->text(), "clave");
            EXPECT_EQ(login->user->text(), c.shown);
        }
        // Its session check ends here, not in the next case.
        EXPECT_TRUE(testkit::waitUntil([&] { return !login->captchaImage->image().isNull(); }));
    }
}

TEST_F(Account, RowsVersionAndHelpChannels) {
    auto& account = showAccount();
    EXPECT_EQ(account.VersionLabel->title(), "V. 1.2.7");
    EXPECT_EQ(account.titlesArray, (std::vector<std::string>{"Descargas", "Canales de información y ayuda"}));
    ui::TableViewCell* cell = account.cellForRowAt(*account.tableView(), {0, 1});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), "Más");
    EXPECT_EQ(cell->detailTextLabel()->text(), "Canales de información y ayuda");

    for (int i = 0; i < 2; ++i) account.didSelectRowAt(*account.tableView(), {0, 1});
    ASSERT_TRUE(testkit::waitUntil([] { return ui::AlertView::visibleAlerts().size() == 2; }));
    auto alert = topAlert();
    EXPECT_EQ(alert->title(), "Canales de ayuda");
    EXPECT_EQ(alert->subtitle(), "¿Necesitas ayuda? ¡Éstas son nuestras vías de contacto!");
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Telegram", "Cerrar"}));
    alert->pressButton("Telegram");
    ASSERT_TRUE(testkit::waitUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0].host(), "t.me");
}

// The account tab names who is signed in: the account's e-mail, or the guest; each time it
// appears, so a sign-in with another account shows the new one.
TEST_F(Account, TheAccountTabNamesTheAccountSignedIn) {
    UserDefaults::standard().set("user", std::string("ana@correo.example"));
    auto& account = showAccount();
    ASSERT_NE(account.accountLabel(), nullptr);
    EXPECT_EQ(account.accountLabel()->text(), "Has iniciado sesión como ana@correo.example");
    EXPECT_FALSE(account.accountLabel()->isHidden());
    EXPECT_EQ(account.tableView()->tableHeaderView(), account.accountLabel()->superview());

    UserDefaults::standard().set("user", settings::guestUser.value());
    account.viewWillAppear(false);
    EXPECT_EQ(account.accountLabel()->text(), "Estás en modo invitado");
    UserDefaults::standard().remove("user");
}

// The help alert marks the button Enter presses as the start-up notice does: "Cerrar", the
// alert's own answer, which opens nothing.
TEST_F(Account, TheHelpAlertMarksTheButtonEnterPressesAsTheStartUpNoticeDoes) {
    showServerNotice(ServerNotice{"Aviso", "", "7", false}, "1.2");
    ASSERT_NE(topAlert(), nullptr);
    const EnterMark notice = enterMark(*topAlert());
    EXPECT_EQ(notice.button, "OK");
    topAlert()->hideView();

    auto& account = showAccount();
    account.didSelectRowAt(*account.tableView(), {0, 1});
    ASSERT_TRUE(testkit::waitUntil([] { return topAlert() != nullptr; }));
    auto help = topAlert();
    ASSERT_EQ(help->title(), "Canales de ayuda");
    const EnterMark mark = enterMark(*help);
    EXPECT_EQ(mark.button, "Cerrar");
    EXPECT_EQ(mark.outset, notice.outset);
    EXPECT_GT(mark.outset.left(), 0);
    EXPECT_EQ(mark.color, notice.color);

    testkit::keyClick(*window, Qt::Key_Return);
    EXPECT_FALSE(help->isShowing());
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(opened.empty());
}

// The help channels come as an alert over the account screen: the row they were opened from
// does not stay selected (light grey behind its white text) once the alert is gone.
TEST_F(Account, TheHelpRowLetsGoOfItsSelectionWhenTheAlertComes) {
    auto& account = showAccount();
    ui::TableView* table = account.tableView();
    ASSERT_TRUE(testkit::mainQueuePassed());
    // The screen starts on its table; Down to "Más", Return.
    ASSERT_EQ(window->focusWidget(), table);
    testkit::keyClick(*window, Qt::Key_Down);
    ASSERT_EQ(table->focusedItem(), (ui::IndexPath{0, 1}));
    testkit::keyClick(*window, Qt::Key_Return);
    ASSERT_TRUE(testkit::waitUntil([] { return topAlert() != nullptr; }));
    testkit::keyClick(*window, Qt::Key_Escape);
    ASSERT_TRUE(testkit::waitUntil([] { return ui::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    ASSERT_NE(table->cellForRow({0, 1}), nullptr);
    EXPECT_FALSE(table->cellForRow({0, 1})->isSelected());
}

// Two clicks on "Más" a millisecond apart (read from the window system in one go, before the
// alert has come up on the main queue) show one alert, not two stacked ones.
TEST_F(Account, ADoubleClickOnMasShowsOneAlert) {
    auto& account = showAccount();
    ui::TableView* table = account.tableView();
    window->layoutIfNeeded();
    table->layoutIfNeeded();
    const auto row = table->rectForRow({0, 1});
    ASSERT_TRUE(row.has_value());
    const QPoint at = table->mapTo(window.get(), (row->center() - table->contentOffset()).toPoint());
    testkit::quickClicks(*window, at, 2, 1, false);
    // The alert comes up through the main queue; a second one would be queued behind it.
    ASSERT_TRUE(testkit::waitUntil([] { return !ui::AlertView::visibleAlerts().empty(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    // A click well after it on the same place: the alert is in the way, still one alert.
    testkit::quickClicks(*window, at, 1, 1, true);
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
}

TEST_F(Account, LogoutForgetsTheAccountAndReturnsToOneLoginScreen) {
    auto& account = showAccount();
    auto& storage = net::CookieStorage::shared();
    const QUrl site(QString::fromStdString(settings::siteUrl.value()));
    const QUrl other("http://otro.example.org/");
    storage.setCookies({lastingCookie("trevanto_auth", "sesion-1"), cookie("XSRF-TOKEN", "x")}, site);
    storage.setCookies({lastingCookie("ajena", "1")}, other);
    UserDefaults::standard().set("user", std::string(testkit::FakeSite::userName));
    UserDefaults::standard().set("savedCookies", std::vector<std::string>{"x"});
    UserDefaults::standard().set("logged", true);
    Scrapper::shared().loginToken = "token";

    std::shared_ptr<Media> pending, catalogue;
    std::shared_ptr<Capitulo> seen;
    write([&] {
        pending = std::make_shared<Media>();
        pending->setId("s-1");
        pending->setStatus("Pending");
        database->add(pending);
        catalogue = std::make_shared<Media>();
        catalogue->setId("p-2");
        catalogue->setStatus("CatalogoPelisTodo");
        database->add(catalogue);
        seen = std::make_shared<Capitulo>();
        seen->setId("s-1-1-1");
        seen->setVisto(true);
        database->add(seen);
        setStoredUserList(*database, "Pending", true, {pending});
        setStoredCatalogPage(*database, "CatalogoPelisTodo", false, 0, {catalogue});
    });
    MyMedia::shared().pendingSeries = {pending};
    MyMedia::shared().seenMovies = {catalogue};
    auto& signedIn = site::Account::shared();
    signedIn.noteListRead(ListaUsuario::claveDe("Pending", true), signedIn.session());

    site::recordCurrentSeasonEpisode("s-1", std::string("1x3"));

    account.LogoutAction();

    EXPECT_TRUE(storage.cookiesForUrl(site).isEmpty());
    EXPECT_EQ(storage.cookiesForUrl(other).size(), 1);
    // The next launch finds the site's cookies gone from the storage's file too; another host's
    // cookies live for the process only.
    const net::CookieStorage nextLaunch(net::CookieFile::defaultPath());
    EXPECT_TRUE(nextLaunch.cookiesForUrl(site).isEmpty());
    EXPECT_TRUE(nextLaunch.cookiesForUrl(other).isEmpty());
    EXPECT_FALSE(UserDefaults::standard().contains("user"));
    EXPECT_FALSE(UserDefaults::standard().contains("savedCookies"));
    EXPECT_TRUE(UserDefaults::standard().contains("logged"));
    EXPECT_FALSE(UserDefaults::standard().boolean("logged"));
    EXPECT_EQ(Scrapper::shared().loginToken, "");
    EXPECT_TRUE(MyMedia::shared().pendingSeries.empty());
    EXPECT_TRUE(MyMedia::shared().seenMovies.empty());
    EXPECT_EQ(database->object<Media>("s-1")->status(), "");
    EXPECT_EQ(database->object<Media>("p-2")->status(), "CatalogoPelisTodo");
    EXPECT_FALSE(database->object<Capitulo>("s-1-1-1")->visto());
    EXPECT_FALSE(site::currentSeasonEpisode("s-1"));
    EXPECT_FALSE(UserDefaults::standard().contains("currentSeasonEpisode"));
    // The next account's lists are asked of the site; the catalogue stays.
    EXPECT_TRUE(storedUserList(*database, "Pending", true).empty());
    EXPECT_FALSE(signedIn.listReadThisSession(ListaUsuario::claveDe("Pending", true)));
    EXPECT_FALSE(signedIn.listReadOnce(ListaUsuario::claveDe("Pending", true)));
    EXPECT_EQ(storedCatalogPage(*database, "CatalogoPelisTodo", 0).size(), 1u);

    auto* login = dynamic_cast<LoginController*>(window->rootViewController());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(window->topmostViewController(), login);
    // The login screen shown again asks for a fresh login page.
    EXPECT_TRUE(testkit::waitUntil([&] { return !login->captchaImage->image().isNull(); }));
    for (const auto& left : storage.cookiesForUrl(other)) storage.deleteCookie(left);
}
