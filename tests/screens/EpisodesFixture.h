#pragma once
// A stored series with seasons and episodes for the seasons table, the episodes screen and
// the episode cell; the fake site answers the seen marks; a storyboard of its own leads from
// the two screens to the links screen.

#include "DatabaseTest.h"
#include "EventLoop.h"
#include "FakeSite.h"

#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/Window.h"
#include "playback/Enlaces.h"
#include "screens/ChapterView.h"
#include "screens/SeenImages.h"
#include "screens/TemporadasYcapitulos.h"
#include "site/Account.h"
#include "site/KnownMarks.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace episodes_test {

inline void press(QWidget* target, QPointF at, QEvent::Type type) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

inline void click(QWidget* target, QPointF at) {
    press(target, at, QEvent::MouseButtonPress);
    press(target, at, QEvent::MouseButtonRelease);
}

// One season to store: its number and its episodes' numbers; `seen` lists seen episode numbers.
struct SeasonSpec {
    int numero;
    std::vector<int> episodes;
    std::set<int> seen = {};
};

class EpisodesTest : public DatabaseTest {
protected:
    static constexpr const char* kBoard = "EpisodesTests";

    void SetUp() override {
        // Artwork lookups go nowhere.
        setenv("TREVANTO_TMDB_API_URL", "http://127.0.0.1:9", 1);
        setenv("TREVANTO_FANART_API_URL", "http://127.0.0.1:9", 1);
        site = &testkit::FakeSite::shared();
        site->reset();
        DatabaseTest::SetUp();
        UserDefaults::standard().set("user", "ana@example.com");
        UserDefaults::standard().remove("seenMarksRead");
        registerSeenImages();
        auto& board = ui::Storyboard::named(kBoard);
        if (!board.hasScene("ChapterView")) {
            board.registerScene("ChapterView", [] { return std::make_unique<ChapterView>(); });
            board.registerScene("TemporadasYcapitulos", [] { return std::make_unique<TemporadasYcapitulos>(); });
            board.registerScene("Enlaces", [] { return std::make_unique<Enlaces>(); });
            for (const char* source : {"ChapterView", "TemporadasYcapitulos"})
                board.registerSegue(source, "toEnlaces", "Enlaces", ui::SegueKind::show);
        }
        window = std::make_unique<ui::Window>(ui::Rect(0, 0, 375, 667));
    }

    void TearDown() override {
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
        UserDefaults::standard().remove("user");
        site->setDown(false);
        site->reset();
    }

    // Stores series `id` with the seasons in the order given; episode ids are
    // "<id>-<season>-<episode>", names "Episodio <n>", links "<n>" (numeroEnlaces). Its marks
    // count as read for the account, as those of a series whose page was read, unless
    // `marksRead` is false.
    std::shared_ptr<Media> storeSeries(const std::string& id, const std::vector<SeasonSpec>& seasons,
                                       bool marksRead = true) {
        if (marksRead) site::noteSeenMarksRead(id, site::Account::shared().session());
        auto title = Media::initFromScrape(id, "Fargo", "2014", "", "8.9", site->url() + "/serie/" + id);
        auto details = MediaDetails::initFromScrape("Una serie.", "", "15/04/2014", "50 min", "tt2802850", "269613",
                                                    "", true, "");
        details->setId(id);
        write([&] {
            database->add(title);
            database->add(details);
            title->setMediaDetails(details);
            for (const auto& spec : seasons) {
                auto season = Temporada::initFromScrape(spec.numero);
                season->setId(id + "T" + std::to_string(spec.numero));
                database->add(season);
                details->temporadas().append(season);
                for (int n : spec.episodes) {
                    const std::string key = id + "-" + std::to_string(spec.numero) + "-" + std::to_string(n);
                    auto episode = Capitulo::initFromScrape(key, spec.numero, n, "Episodio " + std::to_string(n),
                                                            std::string("0").append(std::to_string(n % 10)).append("/05/2014"), "", "",
                                                            std::to_string(n));
                    episode->setSinopsis("Sinopsis del episodio " + std::to_string(n) + ".");
                    episode->setVisto(spec.seen.count(n) > 0);
                    database->add(episode);
                    season->capitulos().append(episode);
                }
            }
        });
        return title;
    }

    std::shared_ptr<Capitulo> episode(const std::string& key) { return database->object<Capitulo>(key); }

    // A screen of the test storyboard on a navigation stack in the window, on screen.
    template <class Screen>
    Screen* show(const std::shared_ptr<Media>& title, bool resume = false) {
        auto screen = ui::Storyboard::named(kBoard).instantiate<Screen>(
            std::is_same_v<Screen, ChapterView> ? "ChapterView" : "TemporadasYcapitulos");
        if (!screen) return nullptr;
        screen->finalMedia = title;
        if constexpr (std::is_same_v<Screen, ChapterView>) screen->comesFromCurrentSeason = resume;
        return showInNavigation(std::move(screen));
    }

    // `screen` as the root of a navigation stack in the window, on screen.
    template <class Screen>
    Screen* showInNavigation(std::unique_ptr<Screen> screen) {
        Screen* shown = screen.get();
        auto stack = std::make_unique<ui::NavigationController>(std::move(screen));
        navigation = stack.get();
        window->setRootViewController(std::move(stack));
        window->makeKeyAndVisible();
        testkit::pumpFor(std::chrono::milliseconds(20));
        return shown;
    }

    // The "Audio" sheet the screen presents, or null.
    static ui::AlertController* sheetOn(ui::ViewController& screen) {
        return dynamic_cast<ui::AlertController*>(screen.presentedViewController());
    }

    // The screen on top of the stack once it is the links screen.
    Enlaces* linksScreen() {
        if (!navigation || navigation->viewControllers().empty()) return nullptr;
        return dynamic_cast<Enlaces*>(navigation->viewControllers().back());
    }

    testkit::FakeSite* site = nullptr;
    std::unique_ptr<ui::Window> window;
    ui::NavigationController* navigation = nullptr;
};

}  // namespace episodes_test
