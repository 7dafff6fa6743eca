#include "ControlsTestKit.h"
#include "UiScopes.h"
#include "UserInput.h"

#include "controls/CalendarDates.h"
#include "controls/MonthCalendarView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/controllers/Window.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <memory>
#include <vector>

namespace {

using controls::CalendarDayCell;
using controls::DayCellState;
using controls::MonthCalendarConfiguration;
using controls::MonthCalendarView;
using controls::VisibleDates;

class NumberCell : public CalendarDayCell {
public:
    DayCellState state;
};

// Data source and delegate that record what the grid asks and tells.
class Recorder : public controls::MonthCalendarDataSource, public controls::MonthCalendarDelegate {
public:
    MonthCalendarConfiguration config;
    int configurationRequests = 0;
    int cellRequests = 0;
    std::vector<VisibleDates> months;
    std::vector<QDate> selected;
    std::vector<CalendarDayCell*> selectedCells;

    MonthCalendarConfiguration calendarConfiguration(MonthCalendarView&) override {
        ++configurationRequests;
        return config;
    }
    CalendarDayCell* cellForDate(MonthCalendarView& calendar, const QDate&, const DayCellState& state,
                                 ui::IndexPath path) override {
        ++cellRequests;
        auto* cell = calendar.dequeue<NumberCell>("day", path);
        cell->state = state;
        return cell;
    }
    void didSelectDate(MonthCalendarView&, const QDate& date, CalendarDayCell* cell, const DayCellState&) override {
        selected.push_back(date);
        selectedCells.push_back(cell);
    }
    void didScrollToMonth(MonthCalendarView&, const VisibleDates& dates) override { months.push_back(dates); }
    std::string summary;
    std::string accessibleSummary(MonthCalendarView&, const QDate&) override { return summary; }
};

class MonthCalendar : public controlstest::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        recorder.config.startDate = QDate(2026, 1, 1);
        recorder.config.endDate = QDate(2026, 12, 31);
        calendar = std::make_unique<MonthCalendarView>(ui::Rect(0, 0, 350, 300));
        calendar->registerClass<NumberCell>("day");
        calendar->setDataSource(&recorder);
        calendar->setDelegate(&recorder);
    }
    NumberCell* cell(const QDate& date) { return dynamic_cast<NumberCell*>(calendar->cellForDate(date)); }
    void click(ui::Point from, ui::Point to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, calendar->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, to, calendar->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(calendar.get(), &press);
        QApplication::sendEvent(calendar.get(), &release);
    }
    void wheel(int angle) {
        QWheelEvent event(QPointF(10, 10), calendar->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(calendar.get(), &event);
    }

    Recorder recorder;
    std::unique_ptr<MonthCalendarView> calendar;
};

// February 2026 begins on a Sunday: the first day of the week decides how many days of
// January lead the grid, and the six weeks end with days of March.
TEST_F(MonthCalendar, GridOfAMonthHoldsItsWeeksWithTheNeighbouringDays) {
    struct Case {
        Qt::DayOfWeek firstDay;
        QDate firstCell;
        std::size_t before;
        std::size_t after;
    };
    for (const Case& c : {Case{Qt::Monday, QDate(2026, 1, 26), 6, 8}, Case{Qt::Sunday, QDate(2026, 2, 1), 0, 14}}) {
        SCOPED_TRACE(c.firstDay);
        recorder.config.firstDayOfWeek = c.firstDay;
        recorder.months.clear();
        calendar->reloadData();
        calendar->scrollToDate(QDate(2026, 2, 17), true, false);
        ASSERT_EQ(recorder.months.size(), 1u);
        const VisibleDates& month = recorder.months.back();
        EXPECT_EQ(month.month, QDate(2026, 2, 1));
        ASSERT_EQ(month.monthDates.size(), 28u);
        EXPECT_EQ(month.monthDates.front(), QDate(2026, 2, 1));
        EXPECT_EQ(month.monthDates.back(), QDate(2026, 2, 28));
        EXPECT_EQ(month.datesBefore.size(), c.before);
        EXPECT_EQ(month.datesAfter.size(), c.after);
        EXPECT_EQ(calendar->visibleCells().size(), 42u);
        ASSERT_NE(cell(c.firstCell), nullptr);
        EXPECT_EQ(cell(c.firstCell)->frame().topLeft(), ui::Point(0, 0));
        EXPECT_EQ(cell(c.firstCell.addDays(-1)), nullptr);
        EXPECT_EQ(cell(c.firstCell.addDays(42)), nullptr);
    }
}

TEST_F(MonthCalendar, CellsKnowWhetherTheirDayBelongsToTheMonthShown) {
    calendar->scrollToDate(QDate(2026, 2, 1), false, false);
    ASSERT_NE(cell(QDate(2026, 1, 31)), nullptr);
    EXPECT_FALSE(cell(QDate(2026, 1, 31))->state.belongsToMonth);
    EXPECT_EQ(cell(QDate(2026, 1, 31))->state.text, "31");
    EXPECT_TRUE(cell(QDate(2026, 2, 1))->state.belongsToMonth);
    EXPECT_EQ(cell(QDate(2026, 2, 1))->state.text, "1");
    EXPECT_FALSE(cell(QDate(2026, 3, 1))->state.belongsToMonth);
    EXPECT_EQ(cell(QDate(2026, 3, 1))->state.month, QDate(2026, 2, 1));
    // Seven columns of 50 points, six rows of 50: 4 March is the third cell of the sixth row.
    EXPECT_EQ(cell(QDate(2026, 3, 4))->frame(), ui::Rect(100, 250, 50, 50));
}

TEST_F(MonthCalendar, NeighbouringDaysCanBeLeftOut) {
    recorder.config.showsDaysBeforeMonth = false;
    recorder.config.showsDaysAfterMonth = false;
    calendar->scrollToDate(QDate(2026, 2, 1), true, false);
    EXPECT_EQ(calendar->visibleCells().size(), 28u);
    EXPECT_EQ(cell(QDate(2026, 1, 31)), nullptr);
    EXPECT_EQ(cell(QDate(2026, 3, 1)), nullptr);
    EXPECT_TRUE(recorder.months.back().datesBefore.empty());
    EXPECT_TRUE(recorder.months.back().datesAfter.empty());
}

TEST_F(MonthCalendar, ScrollingToADateReportsItsMonthEachTimeAndStaysInTheRange) {
    calendar->scrollToDate(QDate(2026, 5, 20), true, false);
    calendar->scrollToDate(QDate(2026, 5, 3), true, false);  // the same month again is reported again
    calendar->scrollToDate(QDate(2026, 7, 3), false, false);
    ASSERT_EQ(recorder.months.size(), 2u);
    EXPECT_EQ(recorder.months[0].month, QDate(2026, 5, 1));
    EXPECT_EQ(recorder.months[1].month, QDate(2026, 5, 1));
    EXPECT_EQ(calendar->currentMonth(), QDate(2026, 7, 1));

    calendar->scrollToDate(QDate(2031, 1, 1), true, false);
    EXPECT_EQ(calendar->currentMonth(), QDate(2026, 12, 1));
    calendar->scrollToDate(QDate(2020, 1, 1), true, false);
    EXPECT_EQ(calendar->currentMonth(), QDate(2026, 1, 1));
    EXPECT_EQ(recorder.months.back().month, QDate(2026, 1, 1));
}

TEST_F(MonthCalendar, TheWheelAndADragMoveAMonthAtATime) {
    calendar->scrollToDate(QDate(2026, 6, 1), false, false);
    wheel(-120);
    EXPECT_EQ(calendar->currentMonth(), QDate(2026, 7, 1));
    wheel(-60);  // half a notch moves nothing yet
    EXPECT_EQ(calendar->currentMonth(), QDate(2026, 7, 1));
    wheel(-60);
    EXPECT_EQ(calendar->currentMonth(), QDate(2026, 8, 1));
    wheel(240);
    EXPECT_EQ(calendar->currentMonth(), QDate(2026, 6, 1));
    click(ui::Point(300, 100), ui::Point(100, 100));  // page dragged to the left
    EXPECT_EQ(calendar->currentMonth(), QDate(2026, 7, 1));
    click(ui::Point(100, 100), ui::Point(300, 100));
    EXPECT_EQ(calendar->currentMonth(), QDate(2026, 6, 1));
    ASSERT_EQ(recorder.months.size(), 5u);
    EXPECT_EQ(recorder.months.back().month, QDate(2026, 6, 1));
    EXPECT_TRUE(recorder.selected.empty());

    calendar->scrollToDate(QDate(2026, 12, 1), false, false);
    recorder.months.clear();
    wheel(-120);  // past the last month nothing moves and nothing is reported
    EXPECT_EQ(calendar->currentMonth(), QDate(2026, 12, 1));
    EXPECT_TRUE(recorder.months.empty());
}

TEST_F(MonthCalendar, AClickSelectsTheDayUnderIt) {
    recorder.config.firstDayOfWeek = Qt::Monday;
    calendar->scrollToDate(QDate(2026, 2, 1), false, false);
    click(ui::Point(125, 75), ui::Point(127, 76));  // third column, second row: Wednesday 4 February
    ASSERT_EQ(recorder.selected.size(), 1u);
    EXPECT_EQ(recorder.selected[0], QDate(2026, 2, 4));
    EXPECT_EQ(recorder.selectedCells[0], calendar->cellForDate(QDate(2026, 2, 4)));
    EXPECT_TRUE(recorder.selectedCells[0]->isSelected());
    EXPECT_FALSE(calendar->selectDate(QDate(2026, 4, 1)));  // not in the grid on screen
    EXPECT_EQ(recorder.selected.size(), 1u);
}

// Without the mouse: Tab reaches the grid, the keys move its place (the ring around the day)
// and Return or Space opens the day as a click does.
TEST_F(MonthCalendar, TheKeyboardMovesFromDayToDayAndMonthToMonthAndReturnSelectsTheDay) {
    recorder.config.firstDayOfWeek = Qt::Monday;
    ui::Window window(ui::Rect(0, 0, 350, 300));
    MonthCalendarView* shown = window.addSubview(std::move(calendar));
    window.makeKeyAndVisible();
    shown->scrollToDate(QDate(2026, 2, 1), false, false);
    ASSERT_TRUE(shown->selectDate(QDate(2026, 2, 10)));  // a Tuesday
    recorder.selected.clear();
    testkit::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(window.focusWidget(), shown);
    EXPECT_EQ(shown->focusedDate(), QDate(2026, 2, 10));  // the place starts on the selected day

    struct Step {
        Qt::Key key;
        QDate day;
    };
    const Step steps[] = {
        {Qt::Key_Right, QDate(2026, 2, 11)},   {Qt::Key_Down, QDate(2026, 2, 18)},
        {Qt::Key_Up, QDate(2026, 2, 11)},      {Qt::Key_Up, QDate(2026, 2, 4)},
        {Qt::Key_Left, QDate(2026, 2, 3)},     {Qt::Key_Left, QDate(2026, 2, 2)},
        {Qt::Key_Left, QDate(2026, 2, 1)},     {Qt::Key_Left, QDate(2026, 1, 31)},   // into January
        {Qt::Key_PageDown, QDate(2026, 2, 28)}, {Qt::Key_Home, QDate(2026, 2, 1)},
        {Qt::Key_End, QDate(2026, 2, 28)},     {Qt::Key_Right, QDate(2026, 3, 1)},
        {Qt::Key_PageUp, QDate(2026, 2, 1)},   {Qt::Key_Up, QDate(2026, 1, 25)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.day.toString(Qt::ISODate).toStdString());
        testkit::keyClick(window, step.key);
        EXPECT_EQ(shown->focusedDate(), step.day);
        EXPECT_EQ(shown->currentMonth(), QDate(step.day.year(), step.day.month(), 1));
        ASSERT_NE(shown->cellForDate(step.day), nullptr);
        ASSERT_NE(window.focusRing(), nullptr);
        EXPECT_EQ(window.focusRing()->target(), shown->cellForDate(step.day));
    }
    // The month that came into view was told, as the wheel tells it.
    EXPECT_EQ(recorder.months.back().month, QDate(2026, 1, 1));

    // Past the last configured month the place stays.
    shown->scrollToDate(QDate(2026, 12, 1), false, false);
    testkit::keyClick(window, Qt::Key_End);
    testkit::keyClick(window, Qt::Key_Right);
    EXPECT_EQ(shown->focusedDate(), QDate(2026, 12, 31));
    EXPECT_EQ(shown->currentMonth(), QDate(2026, 12, 1));

    EXPECT_TRUE(recorder.selected.empty());
    testkit::keyClick(window, Qt::Key_Right, Qt::ControlModifier);  // not a step
    testkit::keyClick(window, Qt::Key_Return);
    testkit::keyClick(window, Qt::Key_Left);
    testkit::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(recorder.selected, (std::vector<QDate>{QDate(2026, 12, 31), QDate(2026, 12, 30)}));
    EXPECT_TRUE(shown->cellForDate(QDate(2026, 12, 30))->isSelected());

    // The wheel brings another month in: the place goes along into it.
    QWheelEvent notch(QPointF(10, 10), shown->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(shown, &notch);
    ASSERT_EQ(shown->currentMonth(), QDate(2026, 11, 1));
    ASSERT_TRUE(shown->focusedDate().has_value());
    EXPECT_EQ(QDate(shown->focusedDate()->year(), shown->focusedDate()->month(), 1), QDate(2026, 11, 1));
    EXPECT_EQ(window.focusRing()->target(), shown->cellForDate(*shown->focusedDate()));
}

TEST_F(MonthCalendar, ReloadAsksForTheConfigurationAndCellsAgainAndReusesCells) {
    calendar->scrollToDate(QDate(2026, 3, 1), false, false);
    const int configurations = recorder.configurationRequests;
    const int requests = recorder.cellRequests;
    calendar->reloadData();
    EXPECT_EQ(recorder.configurationRequests, configurations + 1);
    EXPECT_EQ(recorder.cellRequests, requests + 42);
    EXPECT_EQ(calendar->currentMonth(), QDate(2026, 3, 1));
    for (int month = 4; month <= 12; ++month) calendar->scrollToDate(QDate(2026, month, 1), false, false);
    EXPECT_EQ(calendar->visibleCells().size(), 42u);
    EXPECT_LE(calendar->findChildren<NumberCell*>().size(), 42);
}

// A month brought in fades the month the window showed out over the new one, from the pixels
// it showed; a grid not painted yet since it was shown (a tab's first appearance) showed no
// month, and none fades: no month the user never saw passes over the new one.
TEST_F(MonthCalendar, OnlyAMonthTheWindowShowedFadesOut) {
    testkit::ManualClock clock;
    ui::Window window(ui::Rect(0, 0, 350, 300));
    MonthCalendarView* shown = window.addSubview(std::move(calendar));
    window.makeKeyAndVisible();
    const auto veil = [&]() -> ui::ImageView* {
        for (ui::View* sub : shown->subviews())
            if (auto* picture = dynamic_cast<ui::ImageView*>(sub)) return picture;
        return nullptr;
    };
    // Laid out on the range's first month, not painted yet: brought to another month at once.
    shown->layoutIfNeeded();
    shown->scrollToDate(QDate(2026, 6, 1), true, true);
    EXPECT_EQ(veil(), nullptr);
    auto* first = dynamic_cast<NumberCell*>(shown->cellForDate(QDate(2026, 6, 1)));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->state.belongsToMonth);

    window.repaint();
    const QImage june = shown->grab().toImage().convertToFormat(QImage::Format_RGB32);
    shown->scrollByMonths(1);
    ui::ImageView* picture = veil();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->image().convertToFormat(QImage::Format_RGB32), june);
    clock->advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(veil(), nullptr);
}

TEST(CalendarDates, MonthTitlesFollowTheLocaleAndTheCalendarYear) {
    EXPECT_EQ(controls::dates::monthTitle(QDate(2027, 3, 9), QLocale(QLocale::Spanish, QLocale::Spain)), "Marzo 2027");
    EXPECT_EQ(controls::dates::monthTitle(QDate(2027, 3, 9), QLocale(QLocale::English, QLocale::UnitedStates)),
              "March 2027");
    // 31 December 2024 lies in the first week of 2025; the title keeps the calendar year.
    EXPECT_EQ(controls::dates::monthTitle(QDate(2024, 12, 31), QLocale(QLocale::Spanish, QLocale::Spain)),
              "Diciembre 2024");
    const QTimeZone madrid("Europe/Madrid");
    EXPECT_EQ(controls::dates::monthStartInstant(QDate(2027, 3, 20), madrid).toSecsSinceEpoch(),
              QDateTime(QDate(2027, 2, 28), QTime(23, 0), QTimeZone::utc()).toSecsSinceEpoch());
    EXPECT_EQ(controls::dates::addMonths(QDate(2027, 1, 31), 1), QDate(2027, 2, 1));
    EXPECT_EQ(controls::dates::addMonths(QDate(2027, 1, 31), -13), QDate(2025, 12, 1));
}

}  // namespace

// A day is one object for a screen reader while its date stays at its place: the count of its
// titles that arrives after the reader took it leaves the reader's object alive (a reader that
// was told of the focus on it still reads it); another month puts another object there.
TEST_F(MonthCalendar, ADayStaysOneObjectWhileItsTitlesArriveAndAnotherMonthIsAnotherObject) {
    ui::Window window(ui::Rect(0, 0, 350, 300));
    MonthCalendarView* shown = window.addSubview(std::move(calendar));
    window.makeKeyAndVisible();
    shown->scrollToDate(QDate(2026, 2, 1), false, false);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(shown);
    ASSERT_NE(list, nullptr);
    const int index = list->indexOfChild(QAccessible::queryAccessibleInterface(shown->cellForDate(QDate(2026, 2, 10))));
    ASSERT_GE(index, 0);
    QAccessibleInterface* day = list->child(index);
    ASSERT_NE(day, nullptr);
    const QAccessible::Id id = QAccessible::uniqueId(day);
    EXPECT_EQ(day->text(QAccessible::Name), "10 de febrero");

    recorder.summary = "2 estrenos";
    EXPECT_EQ(list->child(index), day);
    EXPECT_EQ(QAccessible::accessibleInterface(id), day);
    EXPECT_EQ(day->text(QAccessible::Name), "10 de febrero, 2 estrenos");

    shown->scrollToDate(QDate(2026, 3, 1), false, false);
    QAccessibleInterface* other = list->child(index);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(QAccessible::uniqueId(other), id);
    EXPECT_TRUE(other->text(QAccessible::Name).contains("de marzo")) << other->text(QAccessible::Name).toStdString();
}
