// The calendar tab: this month's air dates with their legend.
#include "StepLists.h"
#include "TourHelpers.h"

#include "screens/CalendarioView.h"

namespace tour {

namespace {

bool calendarTab(Tour& tour) {
    auto* screen = selectTab<CalendarioView>(tour);
    if (!screen) return false;
    if (!tour.waitFor([&] { return !screen->currentCalendarData().empty(); }, "the month's air dates")) return false;
    tour.settle();
    return tour.shoot("calendar");
}

}  // namespace

std::vector<Step> calendarSteps() {
    return {
        {"calendar tab", calendarTab},
    };
}

}  // namespace tour
