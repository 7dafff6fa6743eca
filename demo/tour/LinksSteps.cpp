// The links screen of a film and of an episode, reached as a user does from a title's details
// with "TODOS LOS ENLACES - VER/DESCARGAR", one of them played; and the language preferences.
#include "StepLists.h"
#include "TourHelpers.h"

#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "playback/CustomAVPlayerViewController.h"
#include "playback/Enlaces.h"
#include "playback/EnlacesViewController.h"
#include "screens/DetailsViewController.h"
#include "screens/MiCuentaTableViewController.h"
#include "site/CatalogLoader.h"
#include "site/Scrapper.h"
#include "site/TitleDetailsFetch.h"

#include <memory>

namespace tour {

namespace {

constexpr const char* kAllLinks = "TODOS LOS ENLACES - VER/DESCARGAR";

// Keeps the first catalogue page's titles.
class FirstPage final : public CatalogPageHandler {
public:
    void showCatalogPage(bool failed, std::vector<std::shared_ptr<Media>> shown) override {
        done = true;
        if (!failed) titles = std::move(shown);
    }
    void appendCatalogPage(bool, std::vector<std::shared_ptr<Media>>) override {}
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

// Shows the title's details on the Series or Pelis tab, as tapping it in a list would.
DetailsViewController* openDetails(Tour& tour, const std::shared_ptr<Media>& title, int tab) {
    auto* stack = tabStack(tour, tab);
    selectTab(tour, tab);
    auto details = ui::Storyboard::named("Main").instantiate<DetailsViewController>("DetailsViewController");
    if (!stack || !details) {
        tour.fail("no stack to show the details on");
        return nullptr;
    }
    details->finalMedia = title;
    DetailsViewController* shown = details.get();
    stack->pushViewController(std::move(details), false);
    tour.settle();
    return shown;
}

// "TODOS LOS ENLACES - VER/DESCARGAR" on the details: the links page is read and the links
// screen comes with its rows.
Enlaces* openLinks(Tour& tour, DetailsViewController& details) {
    details.oneClickPlay(kAllLinks);
    Enlaces* links = nullptr;
    if (!tour.waitFor([&] {
            auto* stack = details.navigationController();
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
    auto* details = openDetails(tour, film, 1);
    auto* links = details ? openLinks(tour, *details) : nullptr;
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
    std::shared_ptr<Capitulo> episode;
    for (const auto& season : serie->mediaDetails()->temporadas()) {
        if (season->numero() > 0 && !season->capitulos().isEmpty()) {
            episode = season->capitulos().first();
            break;
        }
    }
    if (!episode) return tour.fail("the series has no episodes");
    auto* details = openDetails(tour, serie, 0);
    if (!details) return false;
    // As the episodes screen does before its "Audio" sheet.
    details->actualChapter = episode;
    auto* links = openLinks(tour, *details);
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
