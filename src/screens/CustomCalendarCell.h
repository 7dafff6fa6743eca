#pragma once

#include "controls/CalendarDayCell.h"
#include "platform/ui/Label.h"
#include "screens/CalendarDayDots.h"

#include <QPointer>

#include <string>
#include <vector>

// A day of the calendar screen: the day's number over the day's dots, one per entry of the
// day, in rows that wrap and shrink so that every entry shows (or, past that, "+N").
class customCalendarCell : public controls::CalendarDayCell {
    Q_OBJECT
public:
    customCalendarCell();

    ui::Label* day() const { return day_; }
    CalendarDayDots* series() const { return series_; }
    // The slugs of the day's entries, one per dot, in dot order (a series twice on a day is
    // listed twice).
    std::vector<std::string> slug;

    // Removes every dot.
    void clearDots();
    // Adds a dot of the colour text (black when empty) and keeps its slug.
    void addDot(const std::string& colorText, const std::string& entrySlug);

    void layoutSubviews() override;
    void prepareForReuse() override;

private:
    QPointer<ui::Label> day_;
    QPointer<CalendarDayDots> series_;
};
