#include "CalendarScreenTest.h"

#include "site/SiteReach.h"

#include "DebugLines.h"
#include "UiScopes.h"
#include "UserInput.h"

#include "screens/CalendarLegend.h"
#include "screens/CalendarMediaContentView.h"
#include "support/EmptyListNote.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/controllers/Render.h"
#include "platform/ui/accessibility/Accessibility.h"
#include "support/LoadingOverlay.h"

#include <QAccessible>
#include <QEvent>
#include <QLocale>

#include <optional>

std::vector<std::pair<std::string, std::string>> CalendarScreenTest::legendRows(std::size_t column) const {
    std::vector<std::pair<std::string, std::string>> rows;
    for (CalendarLegend* row : screenPtr->legendRows(column))
        rows.emplace_back(row->name()->text(), row->dot()->color().name(QColor::HexRgb).toUpper().toStdString());
    return rows;
}

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

class ChildCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) ++count;
        return false;
    }
};

// Two episodes of one series on the 10th, a one-word title and another series on the 12th.
std::vector<testkit::CalendarEntry> monthOfEntries(const CalendarScreenTest&, std::int64_t tenth, std::int64_t tenthLater,
                                                   std::int64_t twelfth) {
    const std::string site = testkit::FakeSite::shared().url();
    return {
        {"Reino de Ceniza 7x01", site + "/serie/reino-de-ceniza", tenth},
        {"Reino de Ceniza 7x02", site + "/serie/reino-de-ceniza", tenthLater},
        {"Umbra", site + "/serie/umbra", twelfth},
        {"La Oficina Norte 2x03", site + "/serie/la-oficina-norte", twelfth},
    };
}

TEST_F(CalendarScreenTest, AMonthsAnswerBecomesDotsColoursAndALegend) {
    fakeCalendar().setEntries(monthOfEntries(*this, onDay(10), onDay(10, 22), onDay(12)));
    showScreen();
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 4; }));

    const auto requests = testkit::FakeSite::shared().requestsTo("/series/calendar");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].param("from"), std::to_string(monthFrom(thisMonth)));
    EXPECT_EQ(requests[0].param("utc_offset_from"), "-60");
    EXPECT_EQ(requests[0].param("utc_offset_to"), "-60");
    EXPECT_EQ(screenPtr->navigationItem().title(), spanishTitle(thisMonth));

    customCalendarCell* tenth = cell(thisMonth.addDays(9));
    ASSERT_NE(tenth, nullptr);
    EXPECT_EQ(tenth->day()->text(), "10");
    EXPECT_EQ(dotColors(tenth), (std::vector<std::string>{"#F44336", "#F44336"}));
    EXPECT_EQ(tenth->slug, (std::vector<std::string>{"reino-de-ceniza", "reino-de-ceniza"}));
    EXPECT_EQ(dotColors(cell(thisMonth.addDays(11))), (std::vector<std::string>{"#607D8B", "#9C27B0"}));
    EXPECT_TRUE(dotColors(cell(thisMonth.addDays(10))).empty());

    // Rows alternate between the columns; the one-word title gives a row with no name.
    EXPECT_EQ(legendRows(0), (Rows{{"Reino de Ceniza", "#F44336"}, {"La Oficina Norte", "#9C27B0"}}));
    EXPECT_EQ(legendRows(1), (Rows{{"", "#607D8B"}}));

    // Days of the neighbouring months are gray, the month's own white. The grid starts on the
    // first weekday: the days before the 1st in its week are the previous month's.
    EXPECT_EQ(tenth->day()->textColor(), QColor(Qt::white));
    const int daysBefore =
        (thisMonth.dayOfWeek() - screenPtr->calendar()->configuration().firstDayOfWeek + 7) % 7;
    for (int i = 1; i <= daysBefore; ++i) {
        customCalendarCell* neighbour = cell(thisMonth.addDays(-i));
        ASSERT_NE(neighbour, nullptr) << i << " days before the 1st";
        EXPECT_NE(neighbour->day()->textColor(), QColor(Qt::white));
    }
    EXPECT_EQ(cell(thisMonth.addDays(-daysBefore - 1)), nullptr);
    customCalendarCell* after = cell(controls::dates::addMonths(thisMonth, 1));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->day()->textColor(), QColor(Qt::white));
}

// Every entry of a day shows: the dots wrap and shrink until they fit the cell, and past
// what the smallest dots hold, the first ones and "+N" count them all.
TEST_F(CalendarScreenTest, EveryEntryOfADayShowsAsADotOrIsCounted) {
    struct Case {
        int entries;
        bool counted;
    };
    for (const Case c : {Case{20, false}, Case{60, true}}) {
        SCOPED_TRACE(c.entries);
        std::vector<testkit::CalendarEntry> entries;
        for (int i = 0; i < c.entries; ++i)
            entries.push_back({"Serie" + std::to_string(i) + " 1x01",
                               testkit::FakeSite::shared().url() + "/serie/s" + std::to_string(i), onDay(15)});
        fakeCalendar().setEntries(entries);
        showScreen();
        ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == entries.size(); }));
        customCalendarCell* day = cell(thisMonth.addDays(14));
        ASSERT_NE(day, nullptr);
        day->layoutIfNeeded();
        day->series()->layoutIfNeeded();

        CalendarDayDots* dots = day->series();
        ASSERT_EQ(dots->dots().size(), entries.size());
        EXPECT_TRUE(day->contentView()->bounds().contains(dots->frame()));
        std::vector<ui::Rect> drawn;
        for (const DayDot& dot : dots->dots()) {
            if (dot.hidden) continue;
            EXPECT_GE(dot.frame.width(), 4.0);
            EXPECT_TRUE(dots->bounds().contains(dot.frame)) << drawn.size();
            for (const ui::Rect& other : drawn) EXPECT_FALSE(other.intersects(dot.frame));
            drawn.push_back(dot.frame);
        }
        ui::Label* more = dots->moreLabel();
        EXPECT_EQ(more && !more->isHidden(), c.counted);
        if (c.counted) {
            ASSERT_NE(more, nullptr);
            ASSERT_GT(drawn.size(), 0u);
            const int hidden = c.entries - static_cast<int>(drawn.size());
            EXPECT_EQ(more->text(), std::string("+").append(std::to_string(hidden)));
            EXPECT_TRUE(dots->bounds().contains(more->frame()));
            for (const ui::Rect& dot : drawn) EXPECT_FALSE(dot.intersects(more->frame()));
            EXPECT_LE(more->sizeThatFits(ui::Size(0, 0)).width(), more->frame().width());
        } else {
            EXPECT_EQ(drawn.size(), entries.size());
            // A day that never needed the mark made none.
            EXPECT_EQ(more, nullptr);
        }
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
}

// Today's number stands on the accent disc, and only today's; a day with more entries than
// its cell holds shows its number, its dots and its "+N" whole, at every window size (the
// heights are what the tab bar leaves of 667, 400, 768 and 1080).
TEST_F(CalendarScreenTest, TodayIsMarkedAndABusyDayFitsItsCellAtEverySize) {
    std::vector<testkit::CalendarEntry> entries;
    for (int i = 0; i < 60; ++i)
        entries.push_back({"Serie" + std::to_string(i) + " 1x01",
                           testkit::FakeSite::shared().url() + "/serie/s" + std::to_string(i), onDay(today.day(), 12)});
    fakeCalendar().setEntries(entries);
    for (const ui::Size size : {ui::Size(375, 618), ui::Size(320, 351), ui::Size(1024, 719), ui::Size(1920, 1031)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        showScreen(size);
        ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == entries.size(); }));
        customCalendarCell* day = cell(today);
        ASSERT_NE(day, nullptr);
        day->layoutIfNeeded();
        day->series()->layoutIfNeeded();

        EXPECT_TRUE(day->isToday());
        ASSERT_NE(day->todayMark(), nullptr);
        EXPECT_FALSE(day->todayMark()->isHidden());
        const ui::Rect number = day->day()->frame();
        const ui::Rect disc = day->todayMark()->frame();
        EXPECT_NEAR(disc.center().x(), number.center().x(), 0.5);
        EXPECT_NEAR(disc.center().y(), number.center().y(), 0.5);
        EXPECT_GE(disc.width(), day->day()->sizeThatFits(ui::Size(0, 0)).width());
        EXPECT_GE(disc.height(), number.height());
        EXPECT_LE(disc.bottom(), day->series()->frame().top());
        for (const QDate& other : {today.addDays(-1), today.addDays(1)}) {
            customCalendarCell* neighbour = cell(other);
            if (!neighbour) continue;  // a day of the grid's edge
            EXPECT_FALSE(neighbour->isToday()) << other.toString().toStdString();
            EXPECT_TRUE(!neighbour->todayMark() || neighbour->todayMark()->isHidden()) << other.toString().toStdString();
        }
        // One disc shows. Discs are made only by cells that showed today (a refill of the month
        // can hand today to another cell), not by the month's every cell.
        int made = 0, shownDiscs = 0;
        for (controls::CalendarDayCell* shown : screenPtr->calendar()->visibleCells()) {
            auto* shownDay = dynamic_cast<customCalendarCell*>(shown);
            if (!shownDay || !shownDay->todayMark()) continue;
            ++made;
            if (!shownDay->todayMark()->isHidden()) ++shownDiscs;
        }
        EXPECT_EQ(shownDiscs, 1);
        EXPECT_LE(made, 3);

        // The number, the dots and the mark lie inside the cell, the mark as tall as its text.
        const ui::Rect content = day->contentView()->bounds();
        EXPECT_GE(number.height(), day->day()->sizeThatFits(ui::Size(content.width(), 0)).height());
        EXPECT_TRUE(content.contains(number));
        CalendarDayDots* dots = day->series();
        EXPECT_TRUE(content.contains(dots->frame()));
        EXPECT_GE(dots->frame().top(), number.bottom());
        int shown = 0;
        for (const DayDot& dot : dots->dots()) {
            if (dot.hidden) continue;
            ++shown;
            EXPECT_TRUE(dots->bounds().contains(dot.frame));
        }
        EXPECT_GT(shown, 0);
        // The small cells count what they cannot draw; a large one draws them all.
        ui::Label* more = dots->moreLabel();
        const bool counted = size.width() < 1000;
        EXPECT_EQ(more && !more->isHidden(), counted);
        if (counted) {
            ASSERT_NE(more, nullptr);
            EXPECT_TRUE(dots->bounds().contains(more->frame()));
            EXPECT_GE(more->frame().height(), more->sizeThatFits(ui::Size(0, 0)).height());
            EXPECT_EQ(more->text(), "+" + std::to_string(60 - shown));
        } else {
            EXPECT_EQ(shown, 60);
        }
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
}

// Month, weekday and day names are Spanish whatever the system's locale; a Spanish variant
// keeps its own first weekday.
TEST_F(CalendarScreenTest, MonthAndWeekdayNamesAreSpanishOnAnySystemLocale) {
    struct Case {
        QLocale locale;
        std::vector<std::string> weekdays;
    };
    const std::vector<std::string> mondayFirst = {"L", "M", "X", "J", "V", "S", "D"};
    const std::vector<Case> cases = {
        {QLocale::c(), mondayFirst},
        {QLocale(QLocale::English, QLocale::UnitedStates), mondayFirst},
        // Mexico's own narrow names ("M" for both Tuesday and Wednesday) and its Sunday start.
        {QLocale(QLocale::Spanish, QLocale::Mexico), {"D", "L", "M", "M", "J", "V", "S"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        LocaleScope scope(c.locale);
        const std::size_t before = calendarRequests();
        showScreen();
        ASSERT_TRUE(waitForRequests(before + 1));
        EXPECT_EQ(screenPtr->navigationItem().title(), spanishTitle(thisMonth));
        std::vector<std::string> weekdays;
        for (ui::View* view : screenPtr->weekdayHeader()->subviews())
            if (auto* label = dynamic_cast<ui::Label*>(view)) weekdays.push_back(label->text());
        EXPECT_EQ(weekdays, c.weekdays);

        CalendarMediaContentView list;
        list.setDay(QDate(2027, 3, 5), {});
        EXPECT_EQ(list.navigationItem().title(), "5 de marzo");
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
}

// A month with more series than fit below the grid: the legend scrolls inside the screen,
// and a long name wraps within its column instead of being cut.
TEST_F(CalendarScreenTest, ALongLegendScrollsAndItsNamesWrap) {
    const std::string longName = "El camino de Buenos Aires y de todas las ciudades del sur";
    std::vector<testkit::CalendarEntry> entries;
    for (int i = 0; i < 40; ++i) {
        const std::string name = i == 0 ? longName : "Serie " + std::to_string(i);
        entries.push_back({name + " 1x01", testkit::FakeSite::shared().url() + "/serie/s" + std::to_string(i),
                           onDay(1 + i % 28)});
    }
    fakeCalendar().setEntries(entries);
    showScreen();
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == entries.size(); }));
    screenPtr->view()->layoutIfNeeded();

    ui::ScrollView* legend = screenPtr->legend();
    // Reached by Tab, it is no unnamed stop for a screen reader.
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(legend);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), "Leyenda");
    const ui::Rect screenArea = screenPtr->view()->bounds();
    EXPECT_LE(legend->frame().bottom(), screenArea.bottom());
    EXPECT_GE(legend->frame().top(), screenPtr->calendar()->frame().bottom());
    EXPECT_GT(legend->contentSize().height(), legend->frame().height());
    legend->setContentOffset(legend->maximumContentOffset());
    ASSERT_FALSE(screenPtr->legendRows(1).empty());
    CalendarLegend* lastRow = screenPtr->legendRows(1).back();
    const double lastBottom = lastRow->mapTo(screenPtr->legendStack2(), QPoint(0, 0)).y() +
                              screenPtr->legendStack2()->frame().top() + lastRow->frame().height();
    EXPECT_LE(lastBottom, legend->contentOffset().y() + legend->frame().height());

    ASSERT_FALSE(screenPtr->legendRows(0).empty());
    CalendarLegend* first = screenPtr->legendRows(0).front();
    EXPECT_EQ(first->name()->text(), longName);
    ui::Label* name = first->name();
    EXPECT_GT(first->frame().height(), 20.0);
    EXPECT_EQ(first->frame().width(), screenPtr->legendStack()->frame().width());
    EXPECT_GE(name->frame().height(), name->sizeThatFits(ui::Size(name->frame().width(), 0)).height());

    // Scrolled to its end, then a quiet month: the shorter legend shows from where it can.
    legend->setContentOffset(legend->maximumContentOffset());
    ASSERT_GT(legend->contentOffset().y(), 0);
    screenPtr->calendar()->scrollByMonths(1);
    ASSERT_TRUE(waitForRequests(2));
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->legendRows(0).empty(); }));
    testkit::pumpFor(std::chrono::milliseconds(100));
    screenPtr->view()->layoutIfNeeded();
    EXPECT_LE(legend->contentOffset().y(), legend->maximumContentOffset().y());
    EXPECT_DOUBLE_EQ(legend->contentOffset().y(), legend->minimumContentOffset().y());
}

// A normal run prints none of the screen's traces (the request, the month's JSON, a colour per
// dot and per legend row); the debug logging category brings them back.
TEST_F(CalendarScreenTest, ANormalRunPrintsNoDebugLinesAndTheDebugCategoryShowsThem) {
    for (const bool debugOn : {false, true}) {
        SCOPED_TRACE(debugOn ? "debug lines on" : "a normal run");
        std::optional<testkit::DebugLinesOn> debugLines;
        if (debugOn) debugLines.emplace();
        fakeCalendar().setEntries(monthOfEntries(*this, onDay(10), onDay(10, 22), onDay(12)));
        testing::internal::CaptureStderr();
        showScreen();
        const bool answered = testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 4; });
        screenPtr->view()->layoutIfNeeded();
        window->grab();  // every dot draws
        testkit::pumpFor(std::chrono::milliseconds(50));
        const std::string console = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(answered);
        for (const char* trace : {"Reino de Ceniza 7x01", "/series/calendar", "#F44336"})
            EXPECT_EQ(console.find(trace) != std::string::npos, debugOn) << trace << " in:\n" << console;
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
}

// A dark palette colour stays visible on the dark screen: a light ring around it.
TEST(DotView, EveryDotHasALightOutline) {
    DotView dot(ui::Rect(0, 0, 12, 12));
    dot.setBackgroundColor(QColor("#1F2124"));
    dot.setColor("#000000");
    const QImage picture = ui::renderToImage(dot, 4);
    const QColor centre = picture.pixelColor(24, 24);
    EXPECT_LT(centre.lightness(), 20);
    int lightOnTheRing = 0;
    for (const QPoint p : {QPoint(24, 1), QPoint(24, 46), QPoint(1, 24), QPoint(46, 24)})
        if (picture.pixelColor(p).lightness() > 150) ++lightOnTheRing;
    EXPECT_EQ(lightOnTheRing, 4);
}

TEST_F(CalendarScreenTest, AnAnswerForAMonthAlreadyLeftIsDropped) {
    const QDate next = controls::dates::addMonths(thisMonth, 1);
    const std::string site = testkit::FakeSite::shared().url();
    fakeCalendar().setEntries({
        {"Reino de Ceniza 7x01", site + "/serie/reino-de-ceniza", onDay(10)},
        {"Marejada 3x01", site + "/serie/marejada", testkit::FakeCalendar::localMs(next.year(), next.month(), 3)},
    });
    fakeCalendar().holdMonth(monthFrom(thisMonth));
    showScreen();
    ASSERT_TRUE(waitForRequests(1));
    screenPtr->calendar()->scrollByMonths(1);  // the user moves on before today's month answered
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 1; }));
    fakeCalendar().held().open();
    ASSERT_TRUE(waitForRequests(2));
    testkit::pumpFor(std::chrono::milliseconds(300));

    EXPECT_EQ(screenPtr->navigationItem().title(), spanishTitle(next));
    ASSERT_EQ(screenPtr->currentCalendarData().size(), 1u);
    EXPECT_EQ(screenPtr->currentCalendarData()[0].second.slug, "marejada");
    EXPECT_EQ(screenPtr->mediaColors().size(), 1u);
    EXPECT_EQ(legendRows(0), (Rows{{"Marejada", "#F44336"}}));
    EXPECT_TRUE(legendRows(1).empty());
}

// Colours go by palette index; past the sixteenth the palette starts again, also when
// shared slugs left the series count behind the legend's rows.
TEST_F(CalendarScreenTest, PaletteIndexesWrapAfterTheSixteenthSeries) {
    struct Case {
        const char* name;
        bool firstTwoShareASlug;
        std::string lastColor;
        std::size_t series;
    };
    for (const Case& c : {Case{"seventeen series", false, "#F44336", 17}, Case{"two names, one slug", true, "#F44336", 16}}) {
        SCOPED_TRACE(c.name);
        std::vector<testkit::CalendarEntry> entries;
        for (int i = 0; i < 17; ++i) {
            const int slug = c.firstTwoShareASlug && i == 1 ? 0 : i;
            entries.push_back({"Serie" + std::to_string(i) + " 1x01",
                               testkit::FakeSite::shared().url() + "/serie/s" + std::to_string(slug), onDay(5)});
        }
        fakeCalendar().setEntries(entries);
        showScreen();
        ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 17; }));
        EXPECT_EQ(screenPtr->mediaColors().size(), c.series);
        EXPECT_EQ(screenPtr->currentCalendarData()[15].second.color, "#000000");
        EXPECT_EQ(screenPtr->currentCalendarData()[16].second.color, c.lastColor);
        EXPECT_EQ(screenPtr->legendRows(0).size(), 9u);
        EXPECT_EQ(screenPtr->legendRows(1).size(), 8u);
        if (c.firstTwoShareASlug) EXPECT_EQ(screenPtr->currentCalendarData()[1].second.color, "#F44336");
        else EXPECT_EQ(screenPtr->currentCalendarData()[1].second.color, "#607D8B");
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
}

TEST_F(CalendarScreenTest, SelectingADayListsItsTitles) {
    fakeCalendar().setEntries(monthOfEntries(*this, onDay(10), onDay(10, 22), onDay(12)));
    showScreen();
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 4; }));

    // The overlay comes and goes within one turn of the event loop: watch for its views.
    ChildCounter added;
    screenPtr->view()->installEventFilter(&added);
    ASSERT_TRUE(screenPtr->calendar()->selectDate(thisMonth.addDays(9)));
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    screenPtr->view()->removeEventFilter(&added);
    EXPECT_GE(added.count, 1);
    auto* content = dynamic_cast<CalendarMediaContentView*>(navigation->topViewController());
    ASSERT_NE(content, nullptr);
    std::vector<std::string> titles;
    for (const CalendarDayTitle& title : content->titles()) titles.push_back(title.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Reino de Ceniza 7x01", "Reino de Ceniza 7x02"}));
    EXPECT_EQ(content->titles()[0].color, "#F44336");
    EXPECT_EQ(content->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(emptyListNote(*content->tableView()), "");
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(screenPtr->view()->viewWithTag(kLoadingOverlayTag), nullptr);

    // A day without entries opens a list that says it has none.
    navigation->popToRootViewController(false);
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 1; }));
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 4; }));
    ASSERT_TRUE(screenPtr->calendar()->selectDate(thisMonth.addDays(10)));
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    content = dynamic_cast<CalendarMediaContentView*>(navigation->topViewController());
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->titles().empty());
    EXPECT_EQ(emptyListNote(*content->tableView()), "No hay estrenos este d\u00eda");
    ASSERT_NE(content->tableView()->backgroundView(), nullptr);
    EXPECT_FALSE(content->tableView()->backgroundView()->isHidden());
}

// Without the mouse: the screen starts on today in the grid; the keys go to a day, Return
// lists its titles and Escape comes back to the same day.
TEST_F(CalendarScreenTest, TheKeyboardOpensADaysTitlesAndEscapeComesBackToTheDay) {
    testkit::ManualClock clock;
    fakeCalendar().setEntries(monthOfEntries(*this, onDay(10), onDay(10, 22), onDay(12)));
    showScreen();
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 4; }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    controls::MonthCalendarView* grid = screenPtr->calendar();
    ASSERT_EQ(window->focusWidget(), grid);
    EXPECT_EQ(grid->focusedDate(), today);
    EXPECT_EQ(window->focusRing()->target(), grid->cellForDate(today));

    const QDate tenth = thisMonth.addDays(9);
    testkit::keyClick(*window, Qt::Key_Home);
    for (int i = 0; i < 9; ++i) testkit::keyClick(*window, Qt::Key_Right);
    ASSERT_EQ(grid->focusedDate(), tenth);
    testkit::keyClick(*window, Qt::Key_Return);
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    clock->finishAll();
    auto* content = dynamic_cast<CalendarMediaContentView*>(navigation->topViewController());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->titles().size(), 2u);

    testkit::keyClick(*window, Qt::Key_Escape);
    clock->finishAll();
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 1; }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_EQ(window->focusWidget(), grid);
    EXPECT_EQ(grid->focusedDate(), tenth);
    EXPECT_EQ(window->focusRing()->target(), grid->cellForDate(tenth));
}

TEST_F(CalendarScreenTest, TheRangeReachesAYearAroundTodayAndEveryAppearanceReturnsToToday) {
    showScreen();
    ASSERT_TRUE(waitForRequests(1));
    controls::MonthCalendarView* grid = screenPtr->calendar();
    EXPECT_EQ(grid->configuration().startDate, controls::dates::addMonths(today, -12));
    EXPECT_EQ(grid->configuration().endDate, controls::dates::addMonths(today, 13).addDays(-1));
    EXPECT_EQ(grid->numberOfMonths(), 25);
    EXPECT_EQ(grid->currentMonth(), thisMonth);

    grid->scrollToDate(today.addYears(5), true, false);
    EXPECT_EQ(grid->currentMonth(), controls::dates::addMonths(today, 12));
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(lastFrom(), std::to_string(monthFrom(controls::dates::addMonths(today, 12))));

    screenPtr->prepareCalendarView();  // what each appearance runs
    EXPECT_EQ(grid->currentMonth(), thisMonth);
    ASSERT_TRUE(waitForRequests(3));
}

TEST_F(CalendarScreenTest, AFailedOrMalformedAnswerShowsNothing) {
    const std::string entry = R"({"title": "Umbra 1x01", "url": "/serie/umbra", "start": )" +
                              std::to_string(onDay(3)) + "}";
    struct Case {
        int status;
        std::string body;
        std::size_t entries;
    };
    const std::vector<Case> cases = {
        {500, R"({"result": [)" + entry + "]}", 0},
        {404, "", 0},
        {200, "no es json", 0},
        {200, "[1, 2]", 0},
        {200, R"({"result": "nada"})", 0},
        {200, R"({"result": [1, )" + entry + "]}", 0},
        {200, R"({"items": []})", 0},
        // Nested far too deep: malformed, not a crash.
        {200, R"({"result":)" + std::string(100000, '['), 0},
        {200, R"({"result":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}", 0},
        // Entries without a day are left out; missing texts count as empty.
        {200, R"({"result": [{"title": 7, "url": null, "start": "mañana"}, {"start": )" + std::to_string(onDay(3)) + "}]}", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 80));
        fakeCalendar().setAnswer(c.status, c.body);
        const std::size_t before = calendarRequests();
        showScreen();
        ASSERT_TRUE(waitForRequests(before + 1));
        // Handled when the month shows its entries or says why it has none (a 2 MB answer
        // nested a million deep takes a while to be refused on a loaded machine); then a
        // moment more for anything that would follow.
        testkit::waitUntil([&] {
            return c.entries > 0 ? screenPtr->currentCalendarData().size() == c.entries : !screenPtr->failureNote()->isHidden();
        });
        testkit::pumpFor(std::chrono::milliseconds(150));
        EXPECT_EQ(screenPtr->currentCalendarData().size(), c.entries);
        EXPECT_EQ(screenPtr->legendRows(0).size(), c.entries);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        EXPECT_EQ(screenPtr->calendar()->visibleCells().size(), 42u);
        EXPECT_EQ(dotColors(cell(thisMonth.addDays(2))).size(), c.entries);
        // A month with nothing to show says why, once no month was read before.
        EXPECT_EQ(screenPtr->failureNote()->isHidden(), c.entries > 0);
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
}

// The site cannot give the month again (down, failing): the month read last stands in, legend
// and dots, and the app says it shows the stored copy; a month never read says why it is empty,
// and the empty legend is no Tab stop. When the site answers again the month is read anew.
TEST_F(CalendarScreenTest, AMonthThatCannotBeReadAgainShowsTheLastOneRead) {
    fakeCalendar().setEntries(monthOfEntries(*this, onDay(10), onDay(10, 22), onDay(12)));
    showScreen();
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 4; }));
    const auto rowsRead = legendRows(0);
    window.reset();
    testkit::pumpFor(std::chrono::milliseconds(20));

    struct Case {
        const char* what;
        int status;  // 0: the site is down
        bool outOfReach;
    };
    for (const Case& c : {Case{"down", 0, true}, Case{"500", 500, true}, Case{"malformed", 200, false}}) {
        SCOPED_TRACE(c.what);
        if (c.status) fakeCalendar().setAnswer(c.status, "no es json");
        testkit::FakeSite::shared().setDown(c.status == 0);
        showScreen();
        ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 4; }));
        EXPECT_EQ(legendRows(0), rowsRead);
        EXPECT_EQ(dotColors(cell(thisMonth.addDays(9))).size(), 2u);
        EXPECT_TRUE(screenPtr->failureNote()->isHidden());
        EXPECT_EQ(site::siteOutOfReach(), c.outOfReach);
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
        testkit::FakeSite::shared().setDown(false);
        fakeCalendar().installOn(testkit::FakeSite::shared().server());
        fakeCalendar().clearAnswer();
    }

    // A month never read, with the site down: empty, and said.
    forgetKeptCalendarMonths();
    testkit::FakeSite::shared().setDown(true);
    showScreen(ui::Size(1024, 768));
    ASSERT_TRUE(testkit::waitUntil([&] { return !screenPtr->failureNote()->isHidden(); }));
    EXPECT_EQ(screenPtr->failureNote()->text(),
              "No se ha podido cargar el calendario. No se puede conectar con la web. Comprueba tu conexi\u00f3n.");
    EXPECT_TRUE(screenPtr->currentCalendarData().empty());
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_FALSE(screenPtr->legend()->offersKeyboardFocus());
    // Tab stops only at what shows: the month's grid, never the empty legend.
    for (QWidget* stop : ui::focusChain(*screenPtr->view())) {
        EXPECT_NE(stop, screenPtr->legend());
        EXPECT_FALSE(screenPtr->legend()->isAncestorOf(stop));
    }
    testkit::FakeSite::shared().setDown(false);
    fakeCalendar().installOn(testkit::FakeSite::shared().server());

    // The site back: the next month's read clears the note and the site's reach.
    window.reset();
    testkit::pumpFor(std::chrono::milliseconds(20));
    showScreen();
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 4; }));
    EXPECT_TRUE(screenPtr->failureNote()->isHidden());
    EXPECT_FALSE(site::siteOutOfReach());
}

}  // namespace

namespace {

// A focus event as a screen reader hears it: the name of the item it lands on.
std::vector<QString>& focusNames() {
    static std::vector<QString> names;
    return names;
}

}  // namespace

TEST_F(CalendarScreenTest, AScreenReaderReadsTheDaysWithTheirDateTitlesAndStatesAndHearsTheRingMove) {
    const std::string site = testkit::FakeSite::shared().url();
    fakeCalendar().setEntries({
        {"Reino de Ceniza 7x01", site + "/serie/reino-de-ceniza", onDay(10)},
        {"Reino de Ceniza 7x02", site + "/serie/reino-de-ceniza", onDay(10, 22)},
        {"Umbra", site + "/serie/umbra", onDay(12)},
    });
    showScreen();
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 3; }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    controls::MonthCalendarView* grid = screenPtr->calendar();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name).toStdString(), spanishTitle(thisMonth));
    EXPECT_EQ(list->childCount(), static_cast<int>(grid->visibleCells().size()));

    const std::string month = QString::fromStdString(spanishTitle(thisMonth)).section(' ', 0, 0).toLower().toStdString();
    auto nameOf = [&](int day) {
        const QDate date = thisMonth.addDays(day - 1);
        // The day is the list's item at the cell's place (not the cell, which shows another day
        // next month), named as the cell shows it.
        QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(grid->cellForDate(date));
        QAccessibleInterface* item = list->child(list->indexOfChild(cell));
        EXPECT_NE(item, nullptr);
        if (!item) return std::string();
        EXPECT_EQ(item->object(), nullptr);
        EXPECT_EQ(item->text(QAccessible::Name), cell->text(QAccessible::Name));
        return item->text(QAccessible::Name).toStdString();
    };
    auto expected = [&](int day, const std::string& titles) {
        std::string name = std::to_string(day) + " de " + month + titles;
        return thisMonth.addDays(day - 1) == today ? "hoy, " + name : name;
    };
    EXPECT_EQ(nameOf(10), expected(10, ", 2 estrenos"));
    EXPECT_EQ(nameOf(12), expected(12, ", 1 estreno"));
    EXPECT_EQ(nameOf(11), expected(11, ""));
    EXPECT_EQ(nameOf(today.day()).rfind("hoy, " + std::to_string(today.day()) + " de " + month, 0), 0u);

    // The keyboard's place is the focused day, and each move of the ring is heard on its day.
    ui::setAccessibleEventListener([](QAccessibleEvent& event) {
        if (event.type() == QAccessible::Focus)
            if (QAccessibleInterface* iface = event.accessibleInterface()) focusNames().push_back(iface->text(QAccessible::Name));
    });
    testkit::keyClick(*window, Qt::Key_Home);
    focusNames().clear();
    testkit::keyClick(*window, Qt::Key_Right);
    testkit::keyClick(*window, Qt::Key_Right);
    testkit::keyClick(*window, Qt::Key_Left);
    ui::setAccessibleEventListener({});
    ASSERT_EQ(focusNames().size(), 3u);
    EXPECT_EQ(focusNames()[0].toStdString(), expected(2, ""));
    EXPECT_EQ(focusNames()[1].toStdString(), expected(3, ""));
    EXPECT_EQ(focusNames()[2].toStdString(), expected(2, ""));
    // A month later and back by Page Down and Page Up: each heard on the day the ring is on,
    // by that day's own name.
    const std::string nextMonth =
        QString::fromStdString(spanishTitle(thisMonth.addMonths(1))).section(' ', 0, 0).toLower().toStdString();
    ui::setAccessibleEventListener([](QAccessibleEvent& event) {
        if (event.type() == QAccessible::Focus)
            if (QAccessibleInterface* iface = event.accessibleInterface()) focusNames().push_back(iface->text(QAccessible::Name));
    });
    focusNames().clear();
    testkit::keyClick(*window, Qt::Key_PageDown);
    ASSERT_FALSE(focusNames().empty());
    EXPECT_EQ(focusNames().back().toStdString().rfind("2 de " + nextMonth, 0), 0u) << focusNames().back().toStdString();
    focusNames().clear();
    testkit::keyClick(*window, Qt::Key_PageUp);
    ui::setAccessibleEventListener({});
    ASSERT_FALSE(focusNames().empty());
    EXPECT_EQ(focusNames().back().toStdString(), expected(2, ""));
    QAccessibleInterface* second = QAccessible::queryAccessibleInterface(grid->cellForDate(thisMonth.addDays(1)));
    EXPECT_TRUE(second->state().focused);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(grid->cellForDate(thisMonth))->state().focused);

    // A selected day says so.
    QAccessibleInterface* tenth = QAccessible::queryAccessibleInterface(grid->cellForDate(thisMonth.addDays(9)));
    EXPECT_FALSE(tenth->state().selected);
    grid->selectDate(thisMonth.addDays(9));
    EXPECT_TRUE(tenth->state().selected);
    EXPECT_FALSE(second->state().selected);
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
}
