#pragma once

#include "platform/ui/Label.h"
#include "screens/DotView.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

// How a day's dots fit an area: the dot size and gap, how many stand in a row, and how many
// are drawn; the others are counted by a "+N" mark after the last drawn dot.
struct DayDotsFit {
    double size = 0;
    double spacing = 0;
    int perRow = 0;
    int rows = 0;
    int shown = 0;
    double lastLine = 0;  // the height of the last row: a dot's, or the mark's when there is one
};

// The largest dots (6 points, down to 4) that let `count` dots fit the area in rows; when not
// even the smallest fit, as many as leave room for a mark `markWidth(hidden)` points wide and
// `markHeight` high in the last row.
DayDotsFit fitDayDots(int count, ui::Size area, const std::function<double(int hidden)>& markWidth,
                      double markHeight);

// The dots of one calendar day, in rows that wrap and shrink to hold every entry of the day;
// past what even the smallest dots can hold, the first ones and "+N".
class CalendarDayDots : public ui::View {
    Q_OBJECT
public:
    CalendarDayDots();

    void addDot(const std::string& colorText);
    void removeAllDots();
    // Every dot, drawn or not, in the order added.
    std::vector<DotView*> dots() const;
    // The height of the "+N" mark's line.
    static double markLineHeight();
    // The "+N" mark (hidden while every dot is drawn).
    ui::Label* moreLabel() const { return more_; }

    void layoutSubviews() override;

private:
    DayDotsFit fit(ui::Size area) const;

    // The dot views made so far; the first used_ show the day's entries, the rest are hidden.
    std::vector<QPointer<DotView>> dots_;
    std::size_t used_ = 0;
    QPointer<ui::Label> more_;
};
