#pragma once

// The catalogue tab and the lists screen on the offscreen platform, against the fake site and
// media API, inside a tab bar whose selected tab decides what they load.

#include "DatabaseTest.h"
#include "EventLoop.h"
#include "FakeMediaApi.h"
#include "FakeSite.h"
#include "TitleStores.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/ListaUsuario.h"
#include "model/MyMedia.h"
#include "model/StoredLists.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/Window.h"
#include "playback/MediaManager.h"
#include "screens/CatalogueScenes.h"
#include "screens/DetailsScenes.h"
#include "site/Account.h"
#include "site/Scrapper.h"
#include "support/LoadingOverlay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace std::chrono_literals;

class ScreensTest : public DatabaseTest {
protected:
    void SetUp() override {
        // The details screen's artwork lookups go nowhere.
        setenv("TREVANTO_TMDB_API_URL", "http://127.0.0.1:9", 1);
        setenv("TREVANTO_FANART_API_URL", "http://127.0.0.1:9", 1);
        site = &testkit::FakeSite::shared();
        api = &testkit::FakeMediaApi::shared();
        site->reset();
        api->reset();
        DatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        // Nobody signed in: no lists in memory or read, no marks, no continue position.
        site::Account::shared().signOut();
        ui::Storyboard::named("Main").clear();
        registerDetailsScenes();
        registerCatalogueScenes();
    }

    void TearDown() override {
        closeAlerts();
        window.reset();
        testkit::pumpFor(20ms);
        site->pages().open();
        api->answers().open();
        // The answers held back for this test arrive now: their completions store what they
        // bring in the default database, which has to be this test's one, not the next test's.
        testkit::waitUntil([&] { return site->server().answering() == 0 && api->server().answering() == 0; }, 5s);
        testkit::pumpFor(100ms);
        testkit::titleStoresPassed();
    }

    // A tab bar with `tabs` tabs whose tab `index` shows `screen` in a navigation stack, in a
    // window; the other tabs are empty screens. Selecting the tab loads the screen.
    template <class Screen>
    Screen* showInTab(std::unique_ptr<Screen> screen, int index, int tabs = 5) {
        Screen* raw = screen.get();
        std::vector<std::unique_ptr<ui::ViewController>> list;
        for (int i = 0; i < tabs; ++i) {
            if (i == index) list.push_back(std::make_unique<ui::NavigationController>(std::move(screen)));
            else list.push_back(std::make_unique<ui::ViewController>());
        }
        auto bar = std::make_unique<ui::TabBarController>();
        tabBar = bar.get();
        bar->setViewControllers(std::move(list));
        bar->setSelectedIndex(index);
        window = std::make_unique<ui::Window>(ui::mainScreenBounds());
        window->setRootViewController(std::move(bar));
        window->makeKeyAndVisible();
        raw->view();
        testkit::pumpFor(10ms);
        return raw;
    }

    std::shared_ptr<Media> storeTitle(const std::string& id, const std::string& title, const std::string& status = "",
                                      bool serie = true, int page = 0, const std::string& poster = "") {
        auto media = Media::initFromScrape(id, title, "2001", poster, "7.5", site->url() + "/t/" + id);
        media->setStatus(status);
        media->setIsSerie(serie);
        media->setCatalogPage(page);
        write([&] {
            database->add(media);
            // A title stored under a list word is in that stored list, at its end.
            if (status == "Pending" || status == "Following" || status == "Favorites" || status == "Seen") {
                auto list = storedUserList(*database, status, serie);
                list.push_back(media);
                setStoredUserList(*database, status, serie, list);
            }
        });
        return media;
    }

    // Gives the stored title `id` details of its own (a synopsis "Ya guardada"), as a title
    // opened before has: its details screen needs no request.
    void storeDetailsOf(const std::string& id) {
        auto media = database->object<Media>(id);
        ASSERT_TRUE(media);
        write([&] {
            auto details = std::make_shared<MediaDetails>();
            details->setId(id);
            details->setSinopsis("Ya guardada");
            media->setMediaDetails(details);
        });
    }

    // `count` series stored as page `page` of the most viewed series ("Serie <n>", ids
    // <prefix><n>), which the site's page lists as they are stored.
    void storeCatalogPage(int count, int page = 0, const std::string& prefix = "s") {
        std::vector<std::string> ids;
        write([&] {
            StoredTitles titles;
            for (int i = 0; i < count; ++i) {
                const std::string id = std::string(prefix).append(std::to_string(i));
                auto media = Media::initFromScrape(id, "Serie " + std::to_string(i), "2001",
                                                   site->url() + "/img/" + id + ".jpg", "7", site->url() + "/t/" + id);
                media->setStatus("CatalogoSeriesMasVistas");
                media->setIsSerie(true);
                media->setCatalogPage(page);
                database->add(media);
                titles.push_back(media);
                ids.push_back(id);
            }
            setStoredCatalogPage(*database, "CatalogoSeriesMasVistas", true, page, titles);
        });
        site->serveTitles("/series/top/" + std::to_string(page), ids, std::chrono::milliseconds(0),
                          [prefix](const std::string& id) { return "Serie " + id.substr(prefix.size()); });
    }

    // The lists MyMedia holds titles for count as read from the site since the sign-in (the
    // others do not): a sync then leaves them as they are and asks only the empty ones.
    static void readFilledListsSinceSignIn() {
        auto& state = MyMedia::shared();
        auto& account = site::Account::shared();
        account.readListsAgain();
        const std::tuple<const char*, bool, const MyMedia::MediaList*> lists[] = {
            {"Pending", true, &state.pendingSeries},  {"Following", true, &state.followingSeries},
            {"Favorites", true, &state.favoriteSeries}, {"Seen", true, &state.seenSeries},
            {"Pending", false, &state.pendingMovies}, {"Favorites", false, &state.favoriteMovies},
            {"Seen", false, &state.seenMovies}};
        for (const auto& [word, serie, list] : lists) {
            if (!list->empty()) account.noteListRead(ListaUsuario::claveDe(word, serie), account.session());
        }
    }

    static bool overlayShown(ui::View* view) { return view->viewWithTag(kLoadingOverlayTag) != nullptr; }

    // The details screen that a tap on one of `screen`'s titles pushes, once it is there and
    // shows the title `id`; null, with the test failed, when none comes or it shows another.
    static MediaManager* openedDetails(ui::ViewController& screen, const std::string& id) {
        ui::NavigationController* stack = screen.navigationController();
        if (!stack || !testkit::waitUntil([&] { return stack->viewControllers().size() == 2; })) {
            ADD_FAILURE() << "no details screen was pushed";
            return nullptr;
        }
        auto* details = dynamic_cast<MediaManager*>(stack->viewControllers().back());
        if (!details || !details->finalMedia || details->finalMedia->id() != id) {
            ADD_FAILURE() << "the pushed screen does not show the title " << id;
            return nullptr;
        }
        return details;
    }

    static std::shared_ptr<ui::AlertView> visibleAlert() {
        auto alerts = ui::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.front();
    }
    static void closeAlerts() {
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->pressButton("\u00a1De acuerdo!");
    }

    testkit::FakeSite* site = nullptr;
    testkit::FakeMediaApi* api = nullptr;
    std::unique_ptr<ui::Window> window;
    ui::TabBarController* tabBar = nullptr;
};
