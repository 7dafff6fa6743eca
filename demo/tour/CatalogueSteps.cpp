// The user's series lists, the catalogue of series and of films, and a search in it.
#include "StepLists.h"
#include "TourHelpers.h"

#include "model/Media.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "screens/MediaBaseViewController.h"
#include "screens/SeriesViewController.h"
#include "support/LoadingOverlay.h"

namespace tour {

namespace {

// Steps that wait on the series lists and on the catalogue grid, shoot each screen once its data
// has arrived, and put the screen back for the step that follows. Each step selects its tab, polls
// the screen's own data with tour.waitFor, lets the view settle, then shoots under a name. The
// three catalogue steps share one MediaBaseViewController, so their order in catalogueSteps
// matters: the next-page step works on the series grid and scrolls it back to the top, the films
// step switches the type control to segment 1 and leaves it there, and search compares against
// whatever grid it finds.
constexpr double listsPictureHeight = 1110;

// An absent list and an empty one both count as not yet arrived.
bool filled(const std::optional<SeriesViewController::MediaList>& list) { return list && !list->empty(); }

bool listsTab(Tour& tour) {
    auto* screen = selectTab<SeriesViewController>(tour);
    if (!screen) return false;
    // The account's four series lists come in one after the other.
    if (!tour.waitFor([&] {
            return filled(screen->pendientesData()) && filled(screen->siguiendoData()) &&
                   filled(screen->favoritasData()) && filled(screen->vistasData());
        }, "the four series lists"))
        return false;
    // A phone-wide window tall enough for the four sections, as a longer phone shows them;
    // the window goes back to the phone's size afterwards.
    ui::Window* window = tour.window();
    // The phone's frame is kept so it can be put back after the shot, whatever the shot's result.
    const ui::Rect phone = window->frame();
    // Only the height changes, to 1110; x, y and width stay the phone's.
    window->setFrame(ui::Rect(phone.x(), phone.y(), phone.width(), listsPictureHeight));
    tour.settle();
    const bool shot = tour.shoot("lists");
    window->setFrame(phone);
    tour.settle();
    return shot;
}

// An empty grid gives false, and so does a grid that still mixes both kinds, so a wait on it keeps
// waiting until every title is of the asked kind.
bool allOf(const MediaBaseViewController& screen, bool series) {
    if (screen.dataSource.empty()) return false;
    for (const auto& media : screen.dataSource)
        if (media->isSerie() != series) return false;
    return true;
}

bool catalogueSeries(Tour& tour) {
    auto* screen = selectTab<MediaBaseViewController>(tour);
    if (!screen) return false;
    if (!tour.waitFor([&] { return allOf(*screen, true); }, "the most viewed series")) return false;
    tour.settle();
    return tour.shoot("catalogue-series");
}

// Scrolled to its end, the grid asks for the catalogue's next page, which is appended.
bool catalogueNextPage(Tour& tour) {
    auto* screen = selectTab<MediaBaseViewController>(tour);
    if (!screen || !screen->collectionView) return false;
    // The first page's size lets the wait tell the append: a first page of 60 titles must grow
    // past 60.
    const std::size_t firstPage = screen->dataSource.size();
    ui::CollectionView& grid = *screen->collectionView;
    // Jumping to the largest offset is the scroll to the end that asks for the next page.
    grid.setContentOffset(grid.maximumContentOffset());
    if (!tour.waitFor([&] { return screen->dataSource.size() > firstPage && allOf(*screen, true); },
                      "the next catalogue page after scrolling to the end of " + std::to_string(firstPage) + " titles"))
        return false;
    // Back to the top, so later steps see the grid from its start.
    grid.setContentOffset(grid.minimumContentOffset());
    tour.settle();
    return true;
}

bool catalogueFilms(Tour& tour) {
    auto* screen = selectTab<MediaBaseViewController>(tour);
    if (!screen) return false;
    screen->segmentedControlSeries_o_pelis->setSelectedSegmentIndex(1);
    // The change handler is called directly after the index is set.
    screen->didChangeSerie_o_peli();
    if (!tour.waitFor([&] { return allOf(*screen, false); }, "the most viewed films")) return false;
    // The shot also waits for the type control to report enabled, not only for the films.
    if (!tour.waitFor([&] { return screen->segmentedControlSeries_o_pelis->isEnabled(); }, "the type control"))
        return false;
    tour.settle();
    return tour.shoot("catalogue-films");
}

bool search(Tour& tour) {
    auto* screen = selectTab<MediaBaseViewController>(tour);
    if (!screen) return false;
    // A copy of the grid before searching: results must differ from it, and Cancel must bring it
    // back exactly.
    const auto before = screen->dataSource;
    screen->searchBar->setText("casa");
    screen->searchBar->pressSearch();
    if (!tour.waitFor([&] { return !screen->dataSource.empty() && screen->dataSource != before; }, "search results"))
        return false;
    // Results alone are not enough; the loading overlay must also be gone before the shot.
    if (!tour.waitFor([&] { return !screen->view()->viewWithTag(kLoadingOverlayTag); }, "the overlay to go"))
        return false;
    tour.settle(std::chrono::milliseconds(1200));  // the later answers
    if (!tour.shoot("search")) return false;
    screen->searchBar->pressCancel();
    return tour.waitFor([&] { return screen->dataSource == before; }, "the catalogue back after Cancel");
}

}  // namespace

std::vector<Step> catalogueSteps() {
    return {
        {"lists tab", listsTab},
        {"catalogue of series", catalogueSeries},
        {"next catalogue page", catalogueNextPage},
        {"catalogue of films", catalogueFilms},
        {"search", search},
    };
}

}  // namespace tour
