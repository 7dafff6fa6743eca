// A busy month: hundreds of series, whose answer is read off the main thread, whose legend
// comes a slice of rows per turn and whose days draw their own dots.

#include "CalendarScreenTest.h"

#include "EventLoop.h"

#include "platform/ui/controllers/Render.h"
#include "screens/CalendarDayDots.h"
#include "screens/CalendarEntries.h"
#include "screens/CalendarLegend.h"
#include "screens/DotView.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// `series` series of one episode on a day of the month of `month` (1 + i % 28), named "Serie
// <tag><i>", slug "<tag><i>".
std::vector<testkit::CalendarEntry> seriesOfMonth(const QDate& month, const std::string& tag, int series) {
    std::vector<testkit::CalendarEntry> entries;
    for (int i = 0; i < series; ++i)
        entries.push_back({"Serie " + tag + std::to_string(i) + " 1x01",
                           testkit::FakeSite::shared().url() + "/serie/" + tag + std::to_string(i),
                           testkit::FakeCalendar::localMs(month.year(), month.month(), 1 + i % 28, 20)});
    return entries;
}


// The legend rows of a month whose series have one name each, in order: (name, colour) of
// the first column and of the second.
std::pair<Rows, Rows> expectedLegend(const std::vector<std::string>& names) {
    std::pair<Rows, Rows> columns;
    for (std::size_t i = 0; i < names.size(); ++i)
        (i % 2 == 0 ? columns.first : columns.second).emplace_back(names[i], calendar::paletteColor(i));
    return columns;
}

// A busy month's legend rows join the window a slice at a time, each slice shown once with its
// rows: Qt asks the X server where the pointer is at each show of a view into a window under the
// pointer, and a row shown on its own paid that round trip.
TEST_F(CalendarScreenTest, ABusyMonthsLegendRowsJoinTheWindowASliceAtATime) {
    struct ShowsIntoTheWindow : QObject {
        std::size_t rows = 0;
        std::size_t slices = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            // A show into a parent on screen: Qt shows it there at once.
            const auto* widget = qobject_cast<QWidget*>(watched);
            if (event->type() == QEvent::ShowToParent && widget && widget->parentWidget() &&
                widget->parentWidget()->isVisible()) {
                if (qobject_cast<const CalendarLegend*>(widget)) ++rows;
                if (qobject_cast<const CalendarLegendSlice*>(widget)) ++slices;
            }
            return false;
        }
    } shows;
    qApp->installEventFilter(&shows);
    fakeCalendar().setEntries(seriesOfMonth(thisMonth, "a", 300));
    showScreen();
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->legendRows(0).size() + screenPtr->legendRows(1).size() == 300; }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    qApp->removeEventFilter(&shows);
    EXPECT_EQ(shows.rows, 0u);
    // Two columns, twelve rows a turn.
    EXPECT_GE(shows.slices, 300u / 12);
    EXPECT_LE(shows.slices, 2 * (300u / 12));
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("Serie a" + std::to_string(i));
    const auto [left, right] = expectedLegend(names);
    EXPECT_EQ(legendRows(0), left);
    EXPECT_EQ(legendRows(1), right);
}

// The month's answer and its legend are under way when the user turns to another month
// (once, or twice at once): only the last month's entries, dots and legend stay, whole (its
// own rows come over several turns too), and the rows of the months left are all gone once
// the work ends.
TEST_F(CalendarScreenTest, AMonthChangedWhileTheLastMonthsWorkGoesOnShowsOnlyTheNewMonth) {
    struct Case {
        int turns;
        std::string tag;
        int series;
    };
    for (const Case& c : {Case{1, "b", 90}, Case{2, "c", 70}}) {
        SCOPED_TRACE(std::to_string(c.turns) + " month(s) on");
        const QDate target = controls::dates::addMonths(thisMonth, c.turns);
        // Enough rows that their turns outlast what one pass of the test's event loop runs.
        std::vector<testkit::CalendarEntry> entries = seriesOfMonth(thisMonth, "a", 1200);
        for (auto& entry : seriesOfMonth(controls::dates::addMonths(thisMonth, 1), "b", 90)) entries.push_back(entry);
        for (auto& entry : seriesOfMonth(controls::dates::addMonths(thisMonth, 2), "c", 70)) entries.push_back(entry);
        fakeCalendar().setEntries(entries);
        showScreen();
        ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == 1200; }));
        // The case itself: this month's rows are still coming.
        ASSERT_LT(screenPtr->legendRows(0).size() + screenPtr->legendRows(1).size(), 1200u);
        ASSERT_GT(screenPtr->legendRows(0).size(), 0u);

        for (int i = 0; i < c.turns; ++i) screenPtr->calendar()->scrollByMonths(1);
        const auto wanted = static_cast<std::size_t>(c.series);
        ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == wanted; }));
        ASSERT_TRUE(testkit::waitUntil(
            [&] { return screenPtr->legendRows(0).size() + screenPtr->legendRows(1).size() >= wanted; }));
        // Every row of the months left is deleted, a slice per turn.
        ASSERT_TRUE(testkit::waitUntil([&] {
            return static_cast<std::size_t>(screenPtr->view()->findChildren<CalendarLegend*>().size()) ==
                   screenPtr->legendRows(0).size() + screenPtr->legendRows(1).size();
        }));
        ASSERT_TRUE(testkit::mainQueuePassed());

        EXPECT_EQ(screenPtr->navigationItem().title(), spanishTitle(target));
        std::vector<std::string> names;
        for (std::size_t i = 0; i < wanted; ++i) names.push_back("Serie " + c.tag + std::to_string(i));
        const auto [left, right] = expectedLegend(names);
        EXPECT_EQ(legendRows(0), left);
        EXPECT_EQ(legendRows(1), right);
        EXPECT_EQ(screenPtr->mediaColors().size(), wanted);
        for (const auto& [key, record] : screenPtr->currentCalendarData()) EXPECT_EQ(record.slug.substr(0, 1), c.tag);

        // The days show the new month's dots only, each series on its day in its colour.
        std::size_t dots = 0;
        for (controls::CalendarDayCell* shown : screenPtr->calendar()->visibleCells()) {
            auto* day = dynamic_cast<customCalendarCell*>(shown);
            ASSERT_NE(day, nullptr);
            dots += day->series()->dots().size();
            for (const std::string& slug : day->slug) EXPECT_EQ(slug.substr(0, 1), c.tag);
        }
        EXPECT_EQ(dots, wanted);
        for (int d = 1; d <= 28; ++d) {
            std::vector<std::string> colors;
            for (std::size_t i = static_cast<std::size_t>(d - 1); i < wanted; i += 28) colors.push_back(calendar::paletteColor(i));
            EXPECT_EQ(dotColors(cell(target.addDays(d - 1))), colors) << "day " << d;
        }
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
}

// What a screen reader reads inside `item`: the names of its texts, depth first.
void spokenTexts(QAccessibleInterface* item, std::vector<std::string>& out) {
    if (!item) return;
    if (item->role() == QAccessible::StaticText) out.push_back(item->text(QAccessible::Name).toStdString());
    for (int i = 0; i < item->childCount(); ++i) spokenTexts(item->child(i), out);
}

std::vector<std::string> sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The legend's rows are configured again for the next month: a month with fewer series than
// the one left (whose names wrap, so its rows reach over the rows left over) and then one with
// more (the rows left plus new ones) show and read exactly their own series, in order and in
// their colours, and draw the pixels a screen that never showed another month draws.
TEST_F(CalendarScreenTest, LegendRowsOfTheMonthLeftShowAndReadOnlyTheNextMonthsSeries) {
    const QDate next = controls::dates::addMonths(thisMonth, 1);
    const QDate after = controls::dates::addMonths(thisMonth, 2);
    std::vector<testkit::CalendarEntry> later = seriesOfMonth(next, "b", 30);
    for (auto& entry : later) entry.title.insert(entry.title.size() - 5, ", una historia de nombre tan largo que ocupa dos líneas");
    for (auto& entry : seriesOfMonth(after, "c", 70)) later.push_back(entry);
    const auto namesOf = [&](const std::string& tag, int count) {
        std::vector<std::string> names;
        for (const auto& entry : later)
            if (entry.url.find("/serie/" + tag) != std::string::npos && static_cast<int>(names.size()) < count)
                names.push_back(entry.title.substr(0, entry.title.size() - 5));
        return names;
    };
    const std::vector<std::string> namesB = namesOf("b", 30);
    const std::vector<std::string> namesC = namesOf("c", 70);
    const auto legendTexts = [&] {
        std::vector<std::string> texts;
        spokenTexts(QAccessible::queryAccessibleInterface(screenPtr->legend()), texts);
        // A row says its dot's colour after the name: the names are compared here.
        for (std::string& text : texts) text = text.substr(0, text.rfind(", "));
        return sorted(texts);
    };
    const auto columnPictures = [&] {
        screenPtr->view()->layoutIfNeeded();
        return std::pair{ui::renderToImage(*screenPtr->legendStack()), ui::renderToImage(*screenPtr->legendStack2())};
    };
    const auto rowsShown = [&] { return screenPtr->legendRows(0).size() + screenPtr->legendRows(1).size(); };
    const auto rowsMade = [&] { return static_cast<std::size_t>(screenPtr->view()->findChildren<CalendarLegend*>().size()); };

    // What a screen that opens on the next month without another month before it shows.
    fakeCalendar().setEntries(later);
    showScreen();
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(testkit::mainQueuePassed());
    screenPtr->calendar()->scrollByMonths(1);
    ASSERT_TRUE(testkit::waitUntil([&] { return rowsShown() == namesB.size(); }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    const auto expectedPictures = columnPictures();
    ASSERT_FALSE(expectedPictures.first.isNull());
    window.reset();
    testkit::pumpFor(std::chrono::milliseconds(20));

    std::vector<testkit::CalendarEntry> entries = seriesOfMonth(thisMonth, "a", 60);
    for (auto& entry : later) entries.push_back(entry);
    fakeCalendar().setEntries(entries);
    showScreen();
    ASSERT_TRUE(testkit::waitUntil([&] { return rowsShown() == 60; }));
    ASSERT_TRUE(testkit::mainQueuePassed());

    screenPtr->calendar()->scrollByMonths(1);
    // The month left is gone from sight and speech at once.
    EXPECT_EQ(rowsShown(), 0u);
    EXPECT_EQ(legendTexts(), std::vector<std::string>());
    ASSERT_TRUE(testkit::waitUntil([&] { return rowsShown() == namesB.size() && rowsMade() == rowsShown(); }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    // Drawn and read as on the screen that never showed the month left.
    EXPECT_EQ(legendTexts(), sorted(namesB));
    EXPECT_EQ(columnPictures(), expectedPictures);
    {
        const auto [left, right] = expectedLegend(namesB);
        EXPECT_EQ(legendRows(0), left);
        EXPECT_EQ(legendRows(1), right);
    }

    screenPtr->calendar()->scrollByMonths(1);
    ASSERT_TRUE(testkit::waitUntil([&] { return rowsShown() == namesC.size(); }));
    ASSERT_TRUE(testkit::mainQueuePassed());
    EXPECT_EQ(rowsMade(), namesC.size());
    const auto [left, right] = expectedLegend(namesC);
    EXPECT_EQ(legendRows(0), left);
    EXPECT_EQ(legendRows(1), right);
    EXPECT_EQ(legendTexts(), sorted(namesC));
}

// A month of 400 series with three airings each (for every fifth series the third is the
// second episode again, the same day): once the work ends, every day holds its dots in the
// answer's order and colours (or counts the rest with "+N"), says how many titles it has
// (an episode aired twice counts once), and the legend holds every series once.
TEST_F(CalendarScreenTest, EveryDayOfABusyMonthHasAllItsDotsLegendRowsAndSpokenCounts) {
    constexpr int series = 400;
    std::vector<testkit::CalendarEntry> entries;
    std::map<int, std::vector<std::string>> colorsOfDay;
    std::map<int, std::vector<std::string>> slugsOfDay;
    std::map<int, std::set<std::string>> titlesOfDay;
    std::vector<std::string> names;
    for (int i = 0; i < series; ++i) names.push_back("Serie " + std::to_string(i));
    for (int airing = 1; airing <= 3; ++airing) {
        for (int i = 0; i < series; ++i) {
            const bool again = airing == 3 && i % 5 == 0;
            const int secondDay = 1 + (i * 7 + 3) % 28;
            const int day = airing == 1 ? 1 + i % 28 : airing == 2 || again ? secondDay : 1 + (i * 13 + 5) % 28;
            const int episode = again ? 2 : airing;
            const std::string title = names[static_cast<std::size_t>(i)] + " 1x0" + std::to_string(episode);
            const std::string slug = std::string("s").append(std::to_string(i));
            entries.push_back({title, testkit::FakeSite::shared().url() + "/serie/" + slug, onDay(day, 10 + airing)});
            colorsOfDay[day].push_back(calendar::paletteColor(static_cast<std::size_t>(i)));
            slugsOfDay[day].push_back(slug);
            titlesOfDay[day].insert(title);
        }
    }
    fakeCalendar().setEntries(entries);
    showScreen(ui::Size(1024, 719));
    ASSERT_TRUE(testkit::waitUntil([&] { return screenPtr->currentCalendarData().size() == entries.size(); }));
    ASSERT_TRUE(testkit::waitUntil([&] {
        return screenPtr->legendRows(0).size() + screenPtr->legendRows(1).size() == static_cast<std::size_t>(series);
    }));
    ASSERT_TRUE(testkit::mainQueuePassed());

    const auto [left, right] = expectedLegend(names);
    EXPECT_EQ(legendRows(0), left);
    EXPECT_EQ(legendRows(1), right);

    controls::MonthCalendarView* grid = screenPtr->calendar();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(list, nullptr);
    const std::string month = QString::fromStdString(spanishTitle(thisMonth)).section(' ', 0, 0).toLower().toStdString();
    for (int d = 1; d <= thisMonth.daysInMonth(); ++d) {
        SCOPED_TRACE("day " + std::to_string(d));
        const QDate date = thisMonth.addDays(d - 1);
        customCalendarCell* day = cell(date);
        ASSERT_NE(day, nullptr);
        day->layoutIfNeeded();
        day->series()->layoutIfNeeded();
        EXPECT_EQ(dotColors(day), colorsOfDay[d]);
        EXPECT_EQ(day->slug, slugsOfDay[d]);

        // What is not drawn is counted.
        const std::vector<DayDot> dots = day->series()->dots();
        const auto shown = static_cast<std::size_t>(std::count_if(dots.begin(), dots.end(), [](const DayDot& dot) { return !dot.hidden; }));
        EXPECT_EQ(shown > 0, !colorsOfDay[d].empty());
        ui::Label* more = day->series()->moreLabel();
        if (shown < dots.size()) {
            ASSERT_NE(more, nullptr);
            EXPECT_FALSE(more->isHidden());
            EXPECT_EQ(more->text(), "+" + std::to_string(dots.size() - shown));
        } else {
            EXPECT_TRUE(!more || more->isHidden());
        }

        const std::size_t titles = titlesOfDay[d].size();
        std::string name = std::to_string(d) + " de " + month;
        if (titles > 0) name += ", " + std::to_string(titles) + (titles == 1 ? " estreno" : " estrenos");
        if (date == today) name = "hoy, " + name;
        // The list's item at the cell's place, read as the cell shows it.
        QAccessibleInterface* cell = QAccessible::queryAccessibleInterface(day);
        ASSERT_NE(cell, nullptr);
        QAccessibleInterface* item = list->child(list->indexOfChild(cell));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(QAccessible::Name).toStdString(), name);
    }
}

// The days draw their dots themselves: each dot gives the pixels a dot view at its place
// would, at the window's scale, at twice that and at a scale that leaves some dots between
// pixels.
TEST(CalendarDayDots, EachDotIsDrawnAsItsCircleAtItsPlace) {
    for (const double scale : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(scale);
        // On the screen's dark background, as the dots stand in the app.
        const QColor background("#1F2124");
        CalendarDayDots day;
        day.setBackgroundColor(background);
        day.setFrame(ui::Rect(0, 0, 61, 23));
        for (int i = 0; i < 30; ++i) day.addDot(calendar::dotColor(calendar::paletteColor(static_cast<std::size_t>(i))));
        day.layoutIfNeeded();
        const std::vector<DayDot> dots = day.dots();
        ASSERT_EQ(dots.size(), 30u);

        QImage expected(ui::renderToImage(day, scale).size(), QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(scale);
        expected.fill(background);
        {
            QPainter painter(&expected);
            for (const DayDot& dot : dots) {
                if (dot.hidden) continue;
                // What a view of the dot at its place drew: the circle within its square.
                const QPointF origin(std::round(dot.frame.left()), std::round(dot.frame.top()));
                painter.setClipRect(QRectF(origin, dot.frame.size()));
                DotView::drawDot(painter, origin, dot.frame.size(), dot.color);
            }
        }
        const QImage drawn = ui::renderToImage(day, scale).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(drawn.size(), expected.size());
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        // Edges composited from a picture round a few levels (of 255) apart from a circle
        // drawn in place; a dot a pixel off is a hundred apart.
        EXPECT_LE(worst, 3);
        // And the dots are there: the middle of each drawn dot is its colour.
        int drawnDots = 0;
        for (const DayDot& dot : dots) {
            if (dot.hidden) continue;
            ++drawnDots;
            const QPointF middle = QPointF(std::round(dot.frame.left()), std::round(dot.frame.top())) +
                                   QPointF(dot.frame.width() / 2, dot.frame.height() / 2);
            const QColor pixel = drawn.pixelColor(static_cast<int>(middle.x() * scale), static_cast<int>(middle.y() * scale));
            EXPECT_NEAR(pixel.red(), dot.color.red(), 40);
            EXPECT_NEAR(pixel.green(), dot.color.green(), 40);
            EXPECT_NEAR(pixel.blue(), dot.color.blue(), 40);
        }
        EXPECT_GT(drawnDots, 10);
    }
}

}  // namespace
