// The calendar tab: this month's air dates with their legend, and the titles of one day.
#include "StepLists.h"
#include "TourHelpers.h"

#include "screens/CalendarMediaContentView.h"
#include "screens/CalendarioView.h"

#include <map>

namespace tour {

namespace {

bool calendarTab(Tour& tour) {
    auto* screen = selectTab<CalendarioView>(tour);
    if (!screen) return false;
    if (!tour.waitFor([&] { return !screen->currentCalendarData().empty(); }, "the month's air dates")) return false;
    tour.settle();
    return tour.shoot("calendar");
}

// The day of the month with the most entries, from the same answer the calendar shows.
QDate busiestDay(const CalendarioView& screen) {
    std::map<std::string, int> counts;
    for (const auto& [key, record] : screen.currentCalendarData()) ++counts[key];
    std::string best;
    for (const auto& [key, count] : counts)
        if (best.empty() || count > counts[best]) best = key;
    return QDate::fromString(QString::fromStdString(best), QStringLiteral("dd MM yyyy"));
}

bool calendarDay(Tour& tour) {
    auto* screen = selectTab<CalendarioView>(tour);
    if (!screen) return false;
    const QDate day = busiestDay(*screen);
    if (!day.isValid() || !screen->calendar()->selectDate(day)) return tour.fail("no day of the month to open");
    ui::NavigationController* stack = screen->navigationController();
    if (!tour.waitFor([&] { return dynamic_cast<CalendarMediaContentView*>(stack->topViewController()) != nullptr; },
                      "the day's titles"))
        return false;
    tour.settle();
    if (!tour.shoot("calendar-day")) return false;
    stack->popToRootViewController(false);
    return tour.waitFor([&] { return stack->topViewController() == screen; }, "the calendar again");
}

}  // namespace

std::vector<Step> calendarSteps() {
    return {
        {"calendar tab", calendarTab},
        {"a day of the calendar", calendarDay},
    };
}

}  // namespace tour
