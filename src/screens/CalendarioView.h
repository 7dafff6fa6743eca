#pragma once

#include "controls/MonthCalendarView.h"
#include "screens/CalendarMonth.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/StackView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/ViewController.h"
#include "site/RequestFailure.h"

#include <QPointer>

#include <array>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

class CalendarLegend;
class CalendarLegendSlice;

// One title of a selected day, handed to the scene behind "CalendarMediaContent".
struct CalendarDayTitle {
    std::string title;
    std::string slug;
    std::string color;
};

// The calendar of air dates: a month grid with a coloured dot per entry of a day, a legend
// of the month's series in two columns that scroll, and the month's name and year as the
// title; month and weekday names are Spanish whatever the system locale. Each
// month that comes into view is asked of the site; a tapped day opens the list of its titles.
class CalendarioView : public ui::ViewController,
                       public controls::MonthCalendarDataSource,
                       public controls::MonthCalendarDelegate {
    Q_OBJECT
public:
    CalendarioView();

    controls::MonthCalendarView* calendar() const { return calendar_; }
    ui::StackView* legendStack() const { return legendStack_; }
    ui::StackView* legendStack2() const { return legendStack2_; }
    // The legend rows a column (0 left, 1 right) shows, top to bottom.
    std::vector<CalendarLegend*> legendRows(std::size_t column) const;
    // The row of weekday names over the grid (one label per day, from the first weekday).
    ui::View* weekdayHeader() const { return weekdayHeader_; }
    // What the screen says when the month could not be read (hidden otherwise).
    ui::Label* failureNote() const { return failureNote_; }
    // The scrolling list that holds the legend's two columns.
    ui::ScrollView* legend() const { return legend_; }

    // The entries of the month on screen, in the order of the answers: (day key, record).
    const std::vector<std::pair<std::string, CalendarEntryRecord>>& currentCalendarData() const {
        return month_.entries;
    }
    // The colour of each series of the month, by slug.
    const std::map<std::string, std::string>& mediaColors() const { return month_.colors; }
    // The titles of the day selected last, handed on to "CalendarMediaContent".
    const std::vector<CalendarDayTitle>& calendarCollectionData() const { return calendarCollectionData_; }
    const QDate& selectedDay() const { return selectedDay_; }

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void prepare(ui::StoryboardSegue& segue, const std::any& sender) override;

    // Month grid callbacks.
    controls::MonthCalendarConfiguration calendarConfiguration(controls::MonthCalendarView& calendar) override;
    controls::CalendarDayCell* cellForDate(controls::MonthCalendarView& calendar, const QDate& date,
                                           const controls::DayCellState& state, ui::IndexPath indexPath) override;
    void didSelectDate(controls::MonthCalendarView& calendar, const QDate& date, controls::CalendarDayCell* cell,
                       const controls::DayCellState& state) override;
    void didScrollToMonth(controls::MonthCalendarView& calendar, const controls::VisibleDates& dates) override;
    // How many titles air that day, as its list shows them ("3 estrenos").
    std::string accessibleSummary(controls::MonthCalendarView& calendar, const QDate& date) override;

    void prepareCalendarView();

private:
    void showMonth(const controls::VisibleDates& dates);
    void handleAnswer(std::uint64_t generation, bool failed, CalendarMonth month,
                      const std::optional<site::RequestFailure>& why);
    // Makes the month's legend rows from `from` on, a frame's worth now and the rest in later
    // turns of the main queue, while the month of `generation` is shown; a row of a month left
    // is configured again before any new row is made.
    void addLegendRows(std::uint64_t generation, std::size_t from);
    // The rows of the month left leave the arrangement, faded out, as spare rows.
    void clearLegend();
    // Deletes a slice of the spare rows the month of `generation` did not need, and queues the
    // next slice while any are left and that month is shown.
    void retireSpareRows(std::uint64_t generation);

    QPointer<controls::MonthCalendarView> calendar_;
    QPointer<ui::StackView> legendStack_;
    QPointer<ui::StackView> legendStack2_;
    QPointer<ui::View> weekdayHeader_;
    QPointer<ui::ScrollView> legend_;
    // Says why the month shows nothing, when it could not be read.
    QPointer<ui::Label> failureNote_;
    std::vector<CalendarDayTitle> calendarCollectionData_;
    // The month on screen, as its answer was read (empty until it came).
    CalendarMonth month_;
    // The legend slices of months left, per column (left, right), in their column but outside
    // its arrangement and faded out (alpha 0: neither drawn nor read): hiding or deleting
    // hundreds of rows at a month change took a frame, and making them again cost the window
    // system a round trip per slice. The next month's rows take them in order; what it leaves
    // is deleted a few at a time per turn.
    std::array<std::deque<QPointer<CalendarLegendSlice>>, 2> spareSlices_;
    QDate selectedDay_;
    // Counts month changes; an answer carries the count of its request and only the answer
    // of the latest month is drawn.
    std::uint64_t monthGeneration_ = 0;
};
