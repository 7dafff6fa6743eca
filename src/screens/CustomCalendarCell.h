#pragma once

#include "controls/CalendarDayCell.h"
#include "platform/ui/controls/Label.h"
#include "screens/CalendarDayDots.h"

#include <QPointer>

#include <string>
#include <vector>

// A day of the calendar screen: the day's number over the day's dots, one per entry of the
// day, in rows that wrap and shrink so that every entry shows (or, past that, "+N"). Today's
// number stands on a disc of the accent colour. In a cell too low for the number and a line of
// the dots with their usual spacing the number gives up its spacing, so the dots and the "+N"
// mark keep a whole line.
class customCalendarCell : public controls::CalendarDayCell {
    Q_OBJECT
public:
    customCalendarCell();

    ui::Label* day() const { return day_; }
    CalendarDayDots* series() const { return series_; }
    // The slugs of the day's entries, one per dot, in dot order (a series twice on a day is
    // listed twice).
    std::vector<std::string> slug;

    // Whether the cell shows today (its number on the disc).
    void setToday(bool today);
    bool isToday() const { return today_; }
    // The disc; null until the cell first shows today.
    ui::View* todayMark() const { return todayMark_; }

    // Removes every dot.
    void clearDots();
    // Adds a dot of the colour and keeps its slug.
    void addDot(const QColor& color, const std::string& entrySlug);

    void layoutSubviews() override;
    void prepareForReuse() override;

private:
    QPointer<ui::View> todayMark_;
    QPointer<ui::Label> day_;
    bool today_ = false;
    QPointer<CalendarDayDots> series_;
};
