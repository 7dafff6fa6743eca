// A series and a film opened from the catalogue tab as a user does, with the details screen's
// status sheet and "Audio" sheet.
#include "StepLists.h"
#include "TourHelpers.h"

#include "model/MyMedia.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "screens/DetailsViewController.h"
#include "screens/MediaBaseViewController.h"

#include <algorithm>

namespace tour {

namespace {

// The catalogue tab showing `segment` of its type control (0 series, 1 films), with titles.
MediaBaseViewController* catalogueShowing(Tour& tour, int segment) {
    auto* catalogue = selectTab<MediaBaseViewController>(tour);
    if (!catalogue) return nullptr;
    auto* type = catalogue->segmentedControlSeries_o_pelis;
    if (!type) {
        tour.fail("the catalogue has no type control");
        return nullptr;
    }
    if (type->selectedSegmentIndex() != segment) {
        // What a tap on the segment does.
        type->setSelectedSegmentIndex(segment);
        type->sendActions(ui::ControlEvent::valueChanged);
    }
    if (!tour.waitFor([&] { return type->selectedSegmentIndex() == segment && !catalogue->dataSource.empty(); },
                      "the catalogue's titles")) {
        return nullptr;
    }
    tour.settle();
    return catalogue;
}

// The grid's first film, or its first series that the account follows (one with an episode to
// continue watching, whatever order the grid shows).
int titleToOpen(const MediaBaseViewController& catalogue, bool serie) {
    if (!serie) return 0;
    const auto& following = MyMedia::shared().followingSeries;
    for (std::size_t i = 0; i < catalogue.dataSource.size(); ++i) {
        const std::string id = catalogue.dataSource[i]->id();
        if (std::any_of(following.begin(), following.end(), [&](const auto& media) { return media->id() == id; }))
            return static_cast<int>(i);
    }
    return 0;
}

// Clicks that title of the grid and waits for its details with their pictures.
DetailsViewController* openCatalogueTitle(Tour& tour, MediaBaseViewController& catalogue, bool serie) {
    catalogue.collectionView->touchItem(ui::IndexPath{0, titleToOpen(catalogue, serie)});
    DetailsViewController* details = nullptr;
    if (!tour.waitFor([&] {
            auto* stack = catalogue.navigationController();
            details = stack ? dynamic_cast<DetailsViewController*>(stack->topViewController()) : nullptr;
            return details != nullptr;
        }, "the title's details")) {
        return nullptr;
    }
    // The cover, the first photo of the cast and, a second later, the continue-watching button.
    if (!tour.waitFor([&] {
            auto* cell = dynamic_cast<ArtistaCell*>(details->castStrip->cellForItem({0, 0}));
            return !details->bigImage->image().isNull() && cell && !cell->bgImage->image().isNull() &&
                   serie == !details->SeguirViendoButton->isHidden();
        }, "the details' pictures")) {
        return nullptr;
    }
    tour.settle();
    return details;
}

// Shoots the sheet `open` presents, then closes it with "Cancelar".
bool shootSheet(Tour& tour, DetailsViewController& details, const std::function<void()>& open,
                const std::string& name) {
    open();
    ui::AlertController* sheet = nullptr;
    if (!tour.waitFor([&] {
            sheet = dynamic_cast<ui::AlertController*>(details.presentedViewController());
            return sheet && !details.isBeingPresented();
        }, "the sheet " + name)) {
        return false;
    }
    if (!tour.shoot(name)) return false;
    if (!sheet->pressAction("Cancelar")) return tour.fail("the sheet " + name + " has no Cancelar");
    return tour.waitFor([&] { return details.presentedViewController() == nullptr; }, "the sheet to close");
}

void backToCatalogue(Tour& tour, DetailsViewController& details) {
    if (auto* stack = details.navigationController()) stack->popToRootViewController(false);
    tour.settle();
}

bool seriesDetails(Tour& tour) {
    auto* catalogue = catalogueShowing(tour, 0);
    auto* details = catalogue ? openCatalogueTitle(tour, *catalogue, true) : nullptr;
    if (!details || !tour.shoot("details-series")) return false;
    if (!shootSheet(tour, *details, [details] { details->markButton->sendActions(ui::ControlEvent::touchUpInside); },
                    "details-status")) {
        return false;
    }
    backToCatalogue(tour, *details);
    return true;
}

bool filmDetails(Tour& tour) {
    auto* catalogue = catalogueShowing(tour, 1);
    auto* details = catalogue ? openCatalogueTitle(tour, *catalogue, false) : nullptr;
    if (!details || !tour.shoot("details-film")) return false;
    if (!shootSheet(tour, *details, [details] { details->PlayButton->sendActions(ui::ControlEvent::touchUpInside); },
                    "details-audio")) {
        return false;
    }
    backToCatalogue(tour, *details);
    return true;
}

}  // namespace

std::vector<Step> detailsSteps() {
    return {
        {"details of a series from the catalogue, its status sheet", seriesDetails},
        {"details of a film from the catalogue, its Audio sheet", filmDetails},
    };
}

}  // namespace tour
