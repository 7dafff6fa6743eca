#pragma once

#include "controls/CalendarDayCell.h"
#include "controls/MonthCalendarTypes.h"
#include "platform/ui/lists/CellReuse.h"
#include "platform/ui/view/View.h"
#include "platform/ui/view/AccessibleInfo.h"

#include <functional>
#include <optional>
#include <string>

namespace controls {

// A month grid that shows one month at a time, paged: the mouse wheel or a sideways drag
// moves a month on, a click selects a day. It is one stop of Tab: the arrows move the
// keyboard's place from day to day (Up and Down a week), Page Up and Page Down a month, Home
// and End to the month's first and last day; a place in another month brings that month in,
// and Return or Space selects the day as a click does. The focus ring stands around the day. Which months exist, how many weeks a month
// has and which neighbouring days fill the grid come from the data source's
// configuration; the delegate makes the day cells and hears of selections and month
// changes. Index paths are (month index from the first configured month, position in the
// grid from 0 to rows * 7 - 1). A screen reader reads it as a list of the days it shows
// ("hoy, 16 de diciembre, 3 estrenos"), the keyboard's place as the focused day.
class MonthCalendarView : public ui::View, public ui::AccessibleItemContainer {
    Q_OBJECT
public:
    explicit MonthCalendarView(const ui::Rect& frame = {});

    void setDataSource(MonthCalendarDataSource* dataSource);
    void setDelegate(MonthCalendarDelegate* delegate) { delegate_ = delegate; }

    void registerCell(const std::string& identifier, ui::CellReuse<CalendarDayCell>::Factory factory);
    template <class T>
    void registerClass(const std::string& identifier) {
        registerCell(identifier, [] { return std::make_unique<T>(); });
    }
    CalendarDayCell* dequeueReusableCell(const std::string& identifier, ui::IndexPath indexPath);
    template <class T>
    T* dequeue(const std::string& identifier, ui::IndexPath indexPath) {
        return dynamic_cast<T*>(dequeueReusableCell(identifier, indexPath));
    }

    double minimumLineSpacing() const { return lineSpacing_; }
    void setMinimumLineSpacing(double spacing);
    double minimumInteritemSpacing() const { return interitemSpacing_; }
    void setMinimumInteritemSpacing(double spacing);

    // The configuration in use (asked for on first need and again at every reload).
    const MonthCalendarConfiguration& configuration();
    int numberOfMonths();
    // The first day of the month on screen.
    QDate currentMonth();
    // Hands the dates of the month on screen to `answer`, at once.
    void visibleDates(const std::function<void(const VisibleDates&)>& answer);

    // Shows the month of `date`, or the nearest configured month when it lies outside the
    // range; tells the delegate of the month that came into view when `notifyDelegate` is
    // set, also when that month was on screen already.
    void scrollToDate(const QDate& date, bool notifyDelegate = true, bool animated = true);
    // What the wheel and a drag do: one month on (positive) or back (negative).
    void scrollByMonths(int months);
    // Asks the data source for the configuration again and every cell of the delegate.
    void reloadData();

    // The cell on screen for a date of the grid; null when the grid does not show it.
    CalendarDayCell* cellForDate(const QDate& date) const;
    std::vector<CalendarDayCell*> visibleCells() const;
    // What a click on the date's cell does: tell the delegate. False when no cell shows it.
    bool selectDate(const QDate& date);
    std::optional<QDate> selectedDate() const { return selected_; }
    // The keyboard's place: a day of the month on screen; none before the grid had the focus.
    std::optional<QDate> focusedDate() const { return focused_; }

    void layoutSubviews() override;
    bool offersKeyboardFocus() const override { return !reuse_.shownPaths().empty(); }
    ui::FocusRingPlace focusRingPlace() override;

    void describeForAccessibility(ui::AccessibleInfo& info) const override;
    int accessibleItemCount() override;
    ui::AccessibleInfo accessibleItem(int index) override;
    // A day is known by its date (its count of titles may come later).
    std::string accessibleItemKey(int index) override;
    ui::View* accessibleItemView(int index) override;
    int accessibleIndexOfView(const ui::View& view) override;
    std::optional<int> accessibleFocusedItem() override;
    QRect accessibleItemRect(int index) override;
    bool activateAccessibleItem(int index) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void touchesCancelled() override { pressedAt_.reset(); }

private:
    void ensureConfiguration();
    void showMonth(int index, bool notifyDelegate, bool animated);
    void fillCells();
    void placeCells();
    QDate firstGridDate(int monthIndex) const;
    DayCellState stateFor(const QDate& date, int monthIndex) const;
    bool gridShows(const DayCellState& state, int position) const;
    VisibleDates datesOf(int monthIndex) const;
    std::optional<QDate> dateAt(ui::Point point) const;
    // Where the keyboard's place starts in the month on screen: the selected day, else today,
    // else the month's first day.
    QDate firstPlaceInMonth() const;
    // Moves the keyboard's place to a day of the configured months, bringing its month in.
    void moveFocus(const QDate& date);
    // The date of the grid's shown day at `index` (in grid order); invalid when there is none.
    QDate shownDate(int index) const;

    MonthCalendarDataSource* dataSource_ = nullptr;
    MonthCalendarDelegate* delegate_ = nullptr;
    ui::CellReuse<CalendarDayCell> reuse_{*this};
    std::optional<MonthCalendarConfiguration> configuration_;
    int monthCount_ = 0;
    int monthIndex_ = 0;
    double lineSpacing_ = 0;
    double interitemSpacing_ = 0;
    std::optional<QDate> selected_;
    std::optional<QDate> focused_;
    std::optional<ui::Point> pressedAt_;
    int wheelAccumulated_ = 0;
};

}  // namespace controls
