// The links screen of a film (from its details) and of an episode (from the episodes screen),
// reached as a user does with "TODOS LOS ENLACES - VER/DESCARGAR" in the "Audio" sheet, one
// link played; and the language preferences.
#include "StepLists.h"
#include "TourHelpers.h"

#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "playback/CustomAVPlayerViewController.h"
#include "playback/Enlaces.h"
#include "playback/EnlacesViewController.h"
#include "screens/AudioLanguageSheet.h"
#include "screens/ChapterView.h"
#include "screens/DetailsViewController.h"
#include "screens/MiCuentaTableViewController.h"
#include "site/CatalogLoader.h"
#include "site/Scrapper.h"
#include "site/TitleDetailsFetch.h"

#include <memory>

namespace tour {

namespace {

// Keeps the first catalogue page's titles, as the latest answer has them.
class FirstPage final : public CatalogPageHandler {
public:
    void showCatalogPage(bool, std::vector<std::shared_ptr<Media>> shown, bool) override {
        done = true;
        if (!shown.empty()) titles = std::move(shown);
    }
    void appendCatalogPage(bool, std::vector<std::shared_ptr<Media>>, bool) override {}
    bool done = false;
    std::vector<std::shared_ptr<Media>> titles;
};

class DetailsArrived final : public site::TitleDetailsScreen {
public:
    void showDetails(db::ThreadSafeReference<Media>) override { arrived = true; }
    std::atomic<bool> arrived = false;
};

// The first title of the catalogue of that kind that has details (and, for a series,
// episodes), stored as the catalogue tab would store it.
std::shared_ptr<Media> titleWithDetails(Tour& tour, CatalogType type) {
    auto page = std::make_shared<FirstPage>();
    loadCatalogPage(type, CatalogSection::novedades, 0, Scrapper::shared(), page);
    if (!tour.waitFor([&] { return page->done; }, "a catalogue page")) return nullptr;
    if (page->titles.empty()) {
        tour.fail("the catalogue page has no titles");
        return nullptr;
    }
    auto title = page->titles.front();
    auto arrived = std::make_shared<DetailsArrived>();
    site::fetchTitleDetails(title, Scrapper::shared(), db::ThreadSafeReference<Media>(title), arrived);
    if (!tour.waitFor([&] { return arrived->arrived.load() && title->mediaDetails(); }, "the title's details")) return nullptr;
    return title;
}

// Pushes a screen of the title on the Series or Pelis tab, as tapping the title in a list would.
template <class Screen>
Screen* openOnTab(Tour& tour, const char* scene, const std::shared_ptr<Media>& title, int tab) {
    auto* stack = tabStack(tour, tab);
    selectTab(tour, tab);
    auto screen = ui::Storyboard::named("Main").instantiate<Screen>(scene);
    if (!stack || !screen) {
        tour.fail(std::string("no stack to show ") + scene + " on");
        return nullptr;
    }
    screen->finalMedia = title;
    Screen* shown = screen.get();
    stack->pushViewController(std::move(screen), false);
    tour.settle();
    return shown;
}

// Picks "TODOS LOS ENLACES - VER/DESCARGAR" in the "Audio" sheet the screen shows: the links
// page is read and the links screen comes with its rows.
Enlaces* chooseAllLinks(Tour& tour, MediaManager& screen) {
    ui::AlertController* sheet = nullptr;
    if (!tour.waitFor([&] { return (sheet = tour.top<ui::AlertController>()) != nullptr; }, "the Audio sheet")) {
        return nullptr;
    }
    tour.settle();
    if (!sheet->pressAction(kAllLinksChoice)) {
        tour.fail("the Audio sheet has no choice for every link");
        return nullptr;
    }
    Enlaces* links = nullptr;
    if (!tour.waitFor([&] {
            auto* stack = screen.navigationController();
            links = stack ? dynamic_cast<Enlaces*>(stack->topViewController()) : nullptr;
            return links && links->enlaceCount() > 0;
        }, "the links screen with its rows")) {
        return nullptr;
    }
    tour.settle();
    return links;
}

void backToRoot(Tour& tour, ui::ViewController& screen) {
    if (auto* stack = screen.navigationController()) stack->popToRootViewController(false);
    tour.settle();
}

bool filmLinks(Tour& tour) {
    auto film = titleWithDetails(tour, CatalogType::peli);
    if (!film) return false;
    auto* details = openOnTab<DetailsViewController>(tour, "DetailsViewController", film, 1);
    if (!details) return false;
    details->ShowTemporadasOrEnalcesAction();  // "Ver" on a film
    auto* links = chooseAllLinks(tour, *details);
    if (!links) return false;
    if (!tour.shoot("links-film")) return false;
    // The first link resolves through the site's redirect and the descriptor service into the
    // host's clip, which the player screen plays.
    links->table->touchRow({0, 0});
    CustomAVPlayerViewController* player = nullptr;
    if (!tour.waitFor([&] { return (player = tour.top<CustomAVPlayerViewController>()) != nullptr; },
                      "the player with the link's stream")) {
        return false;
    }
    tour.settle(std::chrono::milliseconds(1500));
    player->dismiss(false);
    tour.settle();
    backToRoot(tour, *links);
    return true;
}

bool episodeLinks(Tour& tour) {
    auto serie = titleWithDetails(tour, CatalogType::serie);
    if (!serie) return false;
    // The first episode of the first season that is not the extras.
    int seasonIndex = -1;
    const auto seasons = serie->mediaDetails()->temporadas();
    for (std::size_t i = 0; i < seasons.count(); ++i) {
        if (seasons.at(i)->numero() > 0 && !seasons.at(i)->capitulos().isEmpty()) {
            seasonIndex = static_cast<int>(i);
            break;
        }
    }
    if (seasonIndex < 0) return tour.fail("the series has no episodes");
    auto* chapters = openOnTab<ChapterView>(tour, "ChapterView", serie, 0);
    if (!chapters) return false;
    chapters->seasonCollectionView->touchItem({0, seasonIndex});
    tour.settle();
    chapters->chapterCollectionView->touchItem({0, 0});
    auto* links = chooseAllLinks(tour, *chapters);
    if (!links || !tour.shoot("links-episode")) return false;
    backToRoot(tour, *links);
    return true;
}

bool languagePreferences(Tour& tour) {
    auto* account = selectTab<MiCuentaTableViewController>(tour);
    if (!account) return false;
    for (const auto& item : account->navigationItem().rightBarButtonItems()) {
        if (item->title() == "Idiomas") item->press();
    }
    EnlacesViewController* screen = nullptr;
    if (!tour.waitFor([&] {
            auto* stack = account->navigationController();
            screen = stack ? dynamic_cast<EnlacesViewController*>(stack->topViewController()) : nullptr;
            return screen != nullptr;
        }, "the language preferences")) {
        return false;
    }
    tour.settle();
    screen->audioPicker->chooseRow(1, 0);
    screen->subPicker->chooseRow(1, 0);
    tour.settle();
    if (!tour.shoot("preferencias")) return false;
    backToRoot(tour, *screen);
    return true;
}

}  // namespace

std::vector<Step> linksSteps() {
    return {
        {"links of a film, one played", filmLinks},
        {"links of an episode", episodeLinks},
        {"language preferences", languagePreferences},
    };
}

}  // namespace tour
