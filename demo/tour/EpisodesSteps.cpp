// A followed series' seasons and episodes: reached from its details screen in the catalogue
// tab, first through the continue-watching button (the recorded episode's sheet, on its own
// season), then the seasons table of the same series.
#include "StepLists.h"
#include "TourHelpers.h"

#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "model/MyMedia.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controllers/Storyboard.h"
#include "screens/ChapterCell.h"
#include "screens/ChapterView.h"
#include "screens/DetailsViewController.h"
#include "screens/TemporadasYcapitulos.h"
#include "site/Scrapper.h"
#include "site/TitleDetailsFetch.h"
#include "site/UserListSync.h"

#include <algorithm>

#include <memory>

namespace tour {

namespace {

// Two steps that must run in this order: episodes leaves the episodes screen on the catalogue
// tab's stack, and seasonsTable starts from it and pops that stack to its root. episodes syncs the
// Following list, fetches the first followed series' details and waits until they and the last
// season's image are stored, then pushes a details screen for it, taps its continue-watching
// button and shoots the resume sheet and the scrolled episode grid. seasonsTable presses the
// episodes screen's "Temporadas" button, scrolls the seasons table to its last section and shoots
// it.
constexpr int kCatalogueTab = 2;

// Notes that the title's details are stored.
class DetailsArrived : public site::TitleDetailsScreen {
public:
    void showDetails(db::ThreadSafeReference<Media>) override { arrived = true; }
    // Atomic so the tour's polling can read it while another thread sets it.
    std::atomic<bool> arrived = false;
};

// The first series the account follows, with its details stored (as a tap in a list gets it).
std::shared_ptr<Media> followedSeries(Tour& tour) {
    auto& following = MyMedia::shared().followingSeries;
    // The completion is ignored; the wait below polls followingSeries itself until the sync has
    // filled it.
    syncSeriesList("Following", Scrapper::shared(), [](bool, bool) {});
    if (!tour.waitFor([&] { return !following.empty(); }, "the followed series")) return nullptr;
    auto title = following.front();
    auto screen = std::make_shared<DetailsArrived>();
    site::fetchTitleDetails(title, Scrapper::shared(), db::ThreadSafeReference<Media>(title), screen);
    if (!tour.waitFor([&] { return screen->arrived && title->mediaDetails(); }, "the series' details")) return nullptr;
    // Season images and episode names come from TheTVDB after the title page.
    auto seasons = title->mediaDetails()->temporadas();
    // Only the last season's image is checked; count() > 0 guards at(count() - 1), which with 3
    // seasons reads index 2.
    if (!tour.waitFor([&] { return seasons.count() > 0 && !seasons.at(seasons.count() - 1)->imagen().empty(); },
                      "the season images"))
        return nullptr;
    return title;
}

// Holds only while no visible cell whose episode has an image still shows an empty picture; cells
// without an episode, or whose episode has no image, never hold the wait.
bool imagesShown(ChapterView& screen) {
    for (auto* cell : screen.chapterCollectionView->visibleCells()) {
        auto* chapter = dynamic_cast<ChapterCell*>(cell);
        if (chapter && chapter->capituloGlobal && !chapter->capituloGlobal->image().empty() &&
            chapter->chapterImage->image().isNull())
            return false;
    }
    return true;
}

bool episodes(Tour& tour) {
    selectTab(tour, kCatalogueTab);
    auto* stack = tabStack(tour, kCatalogueTab);
    if (!stack) return tour.fail("no catalogue tab");
    auto title = followedSeries(tour);
    if (!title) return false;
    // A fresh details screen from the Main storyboard, given the series through finalMedia, stands
    // in for a tap on the grid; its pointer is kept before it is moved into the stack.
    auto details = ui::Storyboard::named("Main").instantiate<DetailsViewController>("DetailsViewController");
    if (!details) return tour.fail("no details scene");
    details->finalMedia = title;
    DetailsViewController* shownDetails = details.get();
    stack->pushViewController(std::move(details), true);
    if (!tour.waitFor([&] { return !shownDetails->SeguirViendoButton->isHidden(); }, "the continue-watching button"))
        return false;

    shownDetails->SeguirViendoButton->sendActions(ui::ControlEvent::touchUpInside);
    ChapterView* screen = nullptr;
    if (!tour.waitFor([&] { return (screen = dynamic_cast<ChapterView*>(stack->topViewController())) != nullptr; },
                      "the episodes screen"))
        return false;
    // Reads the presented controller on each call, so it gives null once the sheet has closed.
    auto sheet = [&] { return dynamic_cast<ui::AlertController*>(screen->presentedViewController()); };
    if (!tour.waitFor([&] { return sheet() != nullptr; }, "the sheet of the recorded episode")) return false;
    tour.settle();
    if (!tour.shoot("episodes-resume")) return false;
    sheet()->pressAction("Cancelar");
    // Down to where the seen episodes end.
    const int seen = static_cast<int>(screen->actualChapter ? screen->actualChapter->capitulo() : 1);
    screen->chapterCollectionView->scrollToItem({0, std::max(0, seen - 2)}, ui::ScrollPosition::top, false);
    if (!tour.waitFor([&] { return sheet() == nullptr && imagesShown(*screen); }, "the episodes with their images"))
        return false;
    tour.settle();
    return tour.shoot("episodes");
}

bool seasonsTable(Tour& tour) {
    auto* stack = tabStack(tour, kCatalogueTab);
    auto* chapters = stack ? dynamic_cast<ChapterView*>(stack->topViewController()) : nullptr;
    if (!chapters) return tour.fail("the episodes screen is gone");
    // The episodes screen's "Temporadas" button leads there.
    std::shared_ptr<ui::BarButtonItem> button;
    // Found by title among the right bar items; if several match, the last one is kept.
    for (const auto& item : chapters->navigationItem().rightBarButtonItems())
        if (item->title() == "Temporadas") button = item;
    if (!button) return tour.fail("no \"Temporadas\" button on the episodes screen");
    button->press();
    TemporadasYcapitulos* shown = nullptr;
    if (!tour.waitFor([&] { return (shown = dynamic_cast<TemporadasYcapitulos*>(stack->topViewController())); },
                      "the seasons table"))
        return false;
    // The season being watched, where seen and unseen episodes meet.
    ui::TableView& rows = *shown->tableView;
    // An empty table gives -1, and the scroll is skipped.
    const int last = rows.numberOfSections() - 1;
    if (last >= 0) rows.setContentOffset(ui::Point(0, rows.rectForHeaderInSection(last).top()), false);
    tour.settle();
    const bool shot = tour.shoot("seasons-table");
    // Back to the catalogue tab's root, settled 300 ms, so the next step finds the tab as it
    // began.
    stack->popToRootViewController(false);
    tour.settle(std::chrono::milliseconds(300));
    return shot;
}

}  // namespace

std::vector<Step> episodesSteps() {
    return {
        {"episodes", episodes},
        {"seasons table", seasonsTable},
    };
}

}  // namespace tour
