#pragma once

#include "platform/ui/core/Geometry.h"

#include <QCalendar>
#include <QDate>
#include <QString>

#include <string>
#include <vector>

namespace controls {

class CalendarDayCell;
class MonthCalendarView;

// What the grid is asked to show: the months from the one of `startDate` to the one of
// `endDate`, each in `numberOfRows` weeks of seven days.
struct MonthCalendarConfiguration {
    QDate startDate;
    QDate endDate;
    int numberOfRows = 6;
    QCalendar calendar;
    // Whether the grid fills the days of the neighbouring months that share a week with the
    // month (before its first day, after its last day).
    bool showsDaysBeforeMonth = true;
    bool showsDaysAfterMonth = true;
    Qt::DayOfWeek firstDayOfWeek = Qt::Monday;
};

// How one day of the grid relates to the month being shown.
struct DayCellState {
    QDate date;
    QString text;            // the day number as the grid writes it
    QDate month;             // first day of the month being shown
    bool belongsToMonth = false;
};

// The dates of the month on screen, and the days of neighbouring months in its grid.
struct VisibleDates {
    QDate month;
    std::vector<QDate> monthDates;
    std::vector<QDate> datesBefore;
    std::vector<QDate> datesAfter;
};

class MonthCalendarDataSource {
public:
    virtual ~MonthCalendarDataSource() = default;
    virtual MonthCalendarConfiguration calendarConfiguration(MonthCalendarView& calendar) = 0;
};

class MonthCalendarDelegate {
public:
    virtual ~MonthCalendarDelegate() = default;
    // Dequeue a cell from the calendar, fill it for the date, return it.
    virtual CalendarDayCell* cellForDate(MonthCalendarView& calendar, const QDate& date, const DayCellState& state,
                                         ui::IndexPath indexPath) = 0;
    virtual void willDisplayCell(MonthCalendarView&, CalendarDayCell&, const QDate&, const DayCellState&,
                                 ui::IndexPath) {}
    virtual void didSelectDate(MonthCalendarView&, const QDate&, CalendarDayCell*, const DayCellState&) {}
    virtual void didScrollToMonth(MonthCalendarView&, const VisibleDates&) {}
    // What a screen reader hears after the day's date ("3 estrenos"); empty for nothing.
    virtual std::string accessibleSummary(MonthCalendarView&, const QDate&) { return {}; }
};

}  // namespace controls
