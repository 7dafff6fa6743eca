// Pictures of the calendar with a month of entries and of a day's titles, in a Spanish
// locale. They go to $TREVANTO_SCREENSHOTS_DIR when it is set (docs/screenshots), else to the
// test's data folder.

#include "CalendarScreenTest.h"

#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controllers/Render.h"
#include "screens/CalendarMediaContentView.h"
#include "UiScopes.h"
#include "Screenshots.h"

#include <QLocale>

namespace {

class CalendarScreenshots : public CalendarScreenTest {};

TEST_F(CalendarScreenshots, CalendarWithAMonthOfEntriesAndADaysTitles) {
    LocaleScope spanish(QLocale(QLocale::Spanish, QLocale::Spain));
    testkit::DeviceProfileScope phone(ui::DeviceProfile::phone());
    const std::string site = testkit::FakeSite::shared().url();
    const std::vector<std::pair<std::string, int>> series = {
        {"Reino de Ceniza", 0}, {"Las hermanas Olmo", 2}, {"Corona de sal", 4}, {"Marejada", 1}, {"Umbra", 3},
        {"Ruta del norte", 5},  {"Los del fiordo", 6},    {"Valle sintético", 2}, {"Fortunas", 0},
    };
    std::vector<testkit::CalendarEntry> entries;
    const int days = thisMonth.daysInMonth();
    for (std::size_t i = 0; i < series.size(); ++i) {
        const auto& [name, weekday] = series[i];
        // Weekly episodes on the series' own weekday.
        int episode = 1;
        for (int day = 1 + (weekday + 7 - thisMonth.dayOfWeek() + 1) % 7; day <= days; day += 7, ++episode) {
            if ((i + static_cast<std::size_t>(episode)) % 3 == 0) continue;
            char code[16];
            std::snprintf(code, sizeof code, "%zux%02d", 1 + i % 4, episode);
            std::string slug = name;
            for (char& c : slug) c = c == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            entries.push_back({name + " " + code, site + "/serie/" + slug, onDay(day, 21)});
        }
    }
    fakeCalendar().setEntries(entries);
    showScreen();
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == entries.size(); }));
    testkit::pumpFor(std::chrono::milliseconds(500));
    ASSERT_TRUE(ui::renderToPng(*navigation, testkit::screenshotPath("calendar.png"), 2));

    const auto& [firstKey, firstRecord] = screenPtr->currentCalendarData().front();
    (void)firstRecord;
    const QDate day = QDate::fromString(QString::fromStdString(firstKey), QStringLiteral("dd MM yyyy"));
    ASSERT_TRUE(screenPtr->calendar()->selectDate(day));
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    testkit::pumpFor(std::chrono::milliseconds(600));
    ASSERT_TRUE(ui::renderToPng(*navigation, testkit::screenshotPath("calendar-day.png"), 2));
}

}  // namespace
