#pragma once

#include "EventLoop.h"
#include "FakeCalendar.h"
#include "FakeSite.h"
#include "controls/CalendarDates.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/Window.h"
#include "screens/CalendarMonthRequest.h"
#include "screens/CalendarScenes.h"
#include "screens/CalendarioView.h"
#include "screens/CustomCalendarCell.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <memory>
#include <string>
#include <vector>

// The default locale for a scope (what the app sees of the system's locale).
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }

private:
    QLocale previous_;
};

// The calendar screen from storyboard "Main", in a navigation stack of a key window, against
// the fake site's calendar.
class CalendarScreenTest : public ::testing::Test {
protected:
    static testkit::FakeCalendar& fakeCalendar() {
        static testkit::FakeCalendar calendar;
        return calendar;
    }

    void SetUp() override {
        testkit::FakeSite::shared().reset();
        fakeCalendar().reset();
        fakeCalendar().installOn(testkit::FakeSite::shared().server());
        registerCalendarScenes(ui::Storyboard::named("Main"));
        forgetKeptCalendarMonths();
        today = QDate::currentDate();
        thisMonth = controls::dates::startOfMonth(today);
    }

    void TearDown() override {
        fakeCalendar().held().open();
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }

    // Shows the screen in a window of `size`; it asks for today's month as it appears.
    void showScreen(ui::Size size = ui::Size(375, 667)) {
        auto screen = ui::Storyboard::named("Main").instantiate<CalendarioView>("Calendario");
        ASSERT_TRUE(screen);
        screenPtr = screen.get();
        auto stack = std::make_unique<ui::NavigationController>(std::move(screen));
        navigation = stack.get();
        window = std::make_unique<ui::Window>(ui::Rect(0, 0, size.width(), size.height()));
        window->setRootViewController(std::move(stack));
        window->makeKeyAndVisible();
    }

    std::size_t calendarRequests() const {
        return testkit::FakeSite::shared().requestsTo("/series/calendar").size();
    }
    std::string lastFrom() const {
        const auto requests = testkit::FakeSite::shared().requestsTo("/series/calendar");
        return requests.empty() ? std::string() : requests.back().param("from");
    }
    bool waitForRequests(std::size_t count) {
        return testkit::waitUntil([&] { return calendarRequests() >= count; });
    }

    static std::int64_t monthFrom(const QDate& month) {
        return controls::dates::monthStartInstant(month).addSecs(2 * 3600).toSecsSinceEpoch();
    }
    // A day of this month at 20:00 local time.
    std::int64_t onDay(int day, int hour = 20) const {
        return testkit::FakeCalendar::localMs(thisMonth.year(), thisMonth.month(), day, hour);
    }

    customCalendarCell* cell(const QDate& date) const {
        return dynamic_cast<customCalendarCell*>(screenPtr->calendar()->cellForDate(date));
    }
    static std::vector<std::string> dotColors(customCalendarCell* cell) {
        std::vector<std::string> colors;
        for (const DayDot& dot : cell->series()->dots())
            colors.push_back(dot.color.name(QColor::HexRgb).toUpper().toStdString());
        return colors;
    }
    // "Diciembre 2026": the month's Spanish name and its year.
    static std::string spanishTitle(const QDate& month) {
        static const char* const names[] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                             "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
        return std::string(names[month.month() - 1]) + " " + std::to_string(month.year());
    }
    // (name, colour) of each row of a legend column.
    // The (name, colour) of the legend rows a column (0 left, 1 right) shows, top to bottom.
    std::vector<std::pair<std::string, std::string>> legendRows(std::size_t column) const;

    QDate today;
    QDate thisMonth;
    std::unique_ptr<ui::Window> window;
    ui::NavigationController* navigation = nullptr;
    CalendarioView* screenPtr = nullptr;
};
