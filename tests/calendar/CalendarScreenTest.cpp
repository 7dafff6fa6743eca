#include "CalendarScreenTest.h"

#include "screens/CalendarLegend.h"
#include "screens/CalendarMediaContentView.h"
#include "support/LoadingOverlay.h"

#include <QEvent>
#include <QLocale>

std::vector<std::pair<std::string, std::string>> CalendarScreenTest::legendRows(ui::StackView* column) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (ui::View* view : column->arrangedSubviews()) {
        auto* row = dynamic_cast<CalendarLegend*>(view);
        if (!row) continue;
        rows.emplace_back(row->name()->text(), row->dot()->backgroundColor().name(QColor::HexRgb).toUpper().toStdString());
    }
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
        {"Juego de Tronos 7x01", site + "/serie/juego-de-tronos", tenth},
        {"Juego de Tronos 7x02", site + "/serie/juego-de-tronos", tenthLater},
        {"Dark", site + "/serie/dark", twelfth},
        {"The Office 2x03", site + "/serie/the-office", twelfth},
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
    EXPECT_EQ(screenPtr->navigationItem().title(), controls::dates::monthTitle(thisMonth).toStdString());

    customCalendarCell* tenth = cell(thisMonth.addDays(9));
    ASSERT_NE(tenth, nullptr);
    EXPECT_EQ(tenth->day()->text(), "10");
    EXPECT_EQ(dotColors(tenth), (std::vector<std::string>{"#F44336", "#F44336"}));
    EXPECT_EQ(tenth->slug, (std::vector<std::string>{"juego-de-tronos", "juego-de-tronos"}));
    EXPECT_EQ(dotColors(cell(thisMonth.addDays(11))), (std::vector<std::string>{"#607D8B", "#9C27B0"}));
    EXPECT_TRUE(dotColors(cell(thisMonth.addDays(10))).empty());

    // Rows alternate between the columns; the one-word title gives a row with no name.
    EXPECT_EQ(legendRows(screenPtr->legendStack()), (Rows{{"Juego de Tronos", "#F44336"}, {"The Office", "#9C27B0"}}));
    EXPECT_EQ(legendRows(screenPtr->legendStack2()), (Rows{{"", "#607D8B"}}));

    // Days of the neighbouring months are gray, the month's own white.
    EXPECT_EQ(tenth->day()->textColor(), QColor(Qt::white));
    const QDate before = thisMonth.addDays(-1);
    if (customCalendarCell* neighbour = cell(before)) {
        EXPECT_NE(neighbour->day()->textColor(), QColor(Qt::white));
    }
    customCalendarCell* after = cell(controls::dates::addMonths(thisMonth, 1));
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after->day()->textColor(), QColor(Qt::white));
}

TEST_F(CalendarScreenTest, AnAnswerForAMonthAlreadyLeftIsDropped) {
    const QDate next = controls::dates::addMonths(thisMonth, 1);
    const std::string site = testkit::FakeSite::shared().url();
    fakeCalendar().setEntries({
        {"Juego de Tronos 7x01", site + "/serie/juego-de-tronos", onDay(10)},
        {"Fargo 3x01", site + "/serie/fargo", testkit::FakeCalendar::localMs(next.year(), next.month(), 3)},
    });
    fakeCalendar().holdMonth(monthFrom(thisMonth));
    showScreen();
    ASSERT_TRUE(waitForRequests(1));
    screenPtr->calendar()->scrollByMonths(1);  // the user moves on before today's month answered
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 1; }));
    fakeCalendar().held().open();
    ASSERT_TRUE(waitForRequests(2));
    testkit::pumpFor(std::chrono::milliseconds(300));

    EXPECT_EQ(screenPtr->navigationItem().title(), controls::dates::monthTitle(next).toStdString());
    ASSERT_EQ(screenPtr->currentCalendarData().size(), 1u);
    EXPECT_EQ(screenPtr->currentCalendarData()[0].second.slug, "fargo");
    EXPECT_EQ(screenPtr->mediaColors().size(), 1u);
    EXPECT_EQ(legendRows(screenPtr->legendStack()), (Rows{{"Fargo", "#F44336"}}));
    EXPECT_TRUE(legendRows(screenPtr->legendStack2()).empty());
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
        EXPECT_EQ(screenPtr->legendStack()->arrangedSubviews().size(), 9u);
        EXPECT_EQ(screenPtr->legendStack2()->arrangedSubviews().size(), 8u);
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
    EXPECT_EQ(titles, (std::vector<std::string>{"Juego de Tronos 7x01", "Juego de Tronos 7x02"}));
    EXPECT_EQ(content->titles()[0].color, "#F44336");
    EXPECT_EQ(content->tableView()->numberOfRowsInSection(0), 2);
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(screenPtr->view()->viewWithTag(kLoadingOverlayTag), nullptr);

    // A day without entries still opens the (empty) list.
    navigation->popToRootViewController(false);
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 1; }));
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 4; }));
    ASSERT_TRUE(screenPtr->calendar()->selectDate(thisMonth.addDays(10)));
    ASSERT_TRUE(testkit::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    content = dynamic_cast<CalendarMediaContentView*>(navigation->topViewController());
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->titles().empty());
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
    const std::string entry = R"({"title": "Dark 1x01", "url": "/serie/dark", "start": )" +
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
        testkit::pumpFor(std::chrono::milliseconds(150));
        EXPECT_EQ(screenPtr->currentCalendarData().size(), c.entries);
        EXPECT_EQ(screenPtr->legendStack()->arrangedSubviews().size(), c.entries);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        EXPECT_EQ(screenPtr->calendar()->visibleCells().size(), 42u);
        EXPECT_EQ(dotColors(cell(thisMonth.addDays(2))).size(), c.entries);
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
}

}  // namespace
