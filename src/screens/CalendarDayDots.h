#pragma once

#include "platform/ui/controls/Label.h"

#include <QColor>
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

// One dot of a day as laid out: its colour and its place in the dots' view; a dot past what
// the area holds is hidden (counted by the "+N" mark).
struct DayDot {
    QColor color;
    ui::Rect frame;
    bool hidden = true;
};

// The dots of one calendar day, in rows that wrap and shrink to hold every entry of the day;
// past what even the smallest dots can hold, the first ones and "+N". The view draws the dots
// itself (each as `DotView` draws one, at the pixel its place rounds to): a busy month has
// thousands of entries, and a view per dot cost the month's first answer hundreds of
// milliseconds to make, show, lay out and paint.
class CalendarDayDots : public ui::View {
    Q_OBJECT
public:
    CalendarDayDots();

    void addDot(const QColor& color);
    void removeAllDots();
    // Every dot, drawn or not, in the order added, with its place at the current size.
    std::vector<DayDot> dots() const;
    // The height of the "+N" mark's line.
    static double markLineHeight();
    // The "+N" mark (hidden while every dot is drawn; null until a layout first needed it).
    ui::Label* moreLabel() const { return more_; }

    void layoutSubviews() override;

protected:
    void draw(QPainter& painter) override;

private:
    DayDotsFit fit(ui::Size area) const;
    // Places the dots for the current size and count, once per change of either.
    void place() const;

    std::vector<QColor> colors_;
    QPointer<ui::Label> more_;
    // The dots' places (as many as the fit shows) and what they were placed for.
    mutable std::vector<ui::Rect> places_;
    mutable DayDotsFit placed_;
    mutable ui::Size placedSize_{-1, -1};
    mutable std::size_t placedCount_ = 0;
    mutable bool placesValid_ = false;
};
