#include "screens/CalendarDayDots.h"

#include "platform/ui/Font.h"
#include "platform/ui/Theme.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

constexpr double largestDot = 6;
constexpr double smallestDot = 4;
constexpr double markFontSize = 9;

int fitting(double length, double size, double spacing) {
    return std::max(0, static_cast<int>(std::floor((length + spacing) / (size + spacing) + 1e-9)));
}

}  // namespace

DayDotsFit fitDayDots(int count, ui::Size area, const std::function<double(int hidden)>& markWidth,
                      double markHeight) {
    DayDotsFit fit;
    if (count <= 0) return fit;
    for (double size = largestDot; size >= smallestDot; size -= 1) {
        fit.size = size;
        fit.spacing = size >= largestDot ? 2 : 1.5;
        fit.perRow = std::max(1, fitting(area.width(), size, fit.spacing));
        fit.rows = std::max(1, fitting(area.height(), size, fit.spacing));
        if (fit.perRow * fit.rows >= count) {
            fit.rows = (count + fit.perRow - 1) / fit.perRow;
            fit.shown = count;
            fit.lastLine = size;
            return fit;
        }
    }
    // Not even the smallest dots fit: full rows of dots, then a last line as tall as the mark
    // whose dots give up the room the mark needs.
    fit.lastLine = std::min(markHeight, area.height());
    fit.rows = 1 + static_cast<int>(std::floor(std::max(0.0, area.height() - fit.lastLine) / (fit.size + fit.spacing)));
    const int capacity = fit.perRow * fit.rows;
    fit.shown = capacity;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double width = markWidth ? markWidth(count - fit.shown) : 0;
        const int markSlots = static_cast<int>(std::ceil((width + fit.spacing) / (fit.size + fit.spacing)));
        fit.shown = std::max(0, capacity - std::min(markSlots, fit.perRow));
    }
    return fit;
}

double CalendarDayDots::markLineHeight() {
    return std::ceil(QFontMetricsF(ui::boldSystemFont(markFontSize)).height());
}

CalendarDayDots::CalendarDayDots() {
    more_ = addSubview(std::make_unique<ui::Label>());
    more_->setFont(ui::boldSystemFont(markFontSize));
    more_->setTextColor(ui::theme::color(ui::theme::primaryText));
    more_->setHidden(true);
}

void CalendarDayDots::addDot(const std::string& colorText) {
    // A dot view of an earlier day of this (reused) cell is taken again before a new one is made.
    if (used_ == dots_.size() || !dots_[used_])
        dots_.insert(dots_.begin() + static_cast<std::ptrdiff_t>(used_),
                     addSubview(std::make_unique<DotView>(ui::Rect(0, 0, largestDot, largestDot))));
    dots_[used_]->setColor(colorText);
    ++used_;
    setNeedsLayout();
}

void CalendarDayDots::removeAllDots() {
    // The views stay, hidden, for the next day the cell shows: taking hundreds of them out of
    // the window one by one walked its whole focus chain for each.
    for (std::size_t i = 0; i < used_; ++i)
        if (dots_[i]) dots_[i]->setHidden(true);
    used_ = 0;
    if (more_) more_->setHidden(true);
    setNeedsLayout();
}

std::vector<DotView*> CalendarDayDots::dots() const {
    std::vector<DotView*> all;
    for (std::size_t i = 0; i < used_; ++i)
        if (dots_[i]) all.push_back(dots_[i]);
    return all;
}

DayDotsFit CalendarDayDots::fit(ui::Size area) const {
    const QFont font = ui::boldSystemFont(markFontSize);
    const QFontMetricsF metrics(font);
    return fitDayDots(
        static_cast<int>(used_), area,
        [&metrics](int hidden) { return metrics.horizontalAdvance(QStringLiteral("+%1").arg(hidden)); },
        markLineHeight());
}

void CalendarDayDots::layoutSubviews() {
    const ui::Rect area = bounds();
    const DayDotsFit f = fit(area.size());
    const int count = static_cast<int>(used_);
    const bool marked = f.shown < count;
    for (std::size_t i = used_; i < dots_.size(); ++i)
        if (dots_[i]) dots_[i]->setHidden(true);
    for (int i = 0; i < count; ++i) {
        DotView* dot = dots_[static_cast<std::size_t>(i)];
        if (!dot) continue;
        dot->setHidden(i >= f.shown);
        if (i >= f.shown) continue;
        const int row = i / f.perRow;
        // Rows are centred; with the mark they start at the left, the mark after the last dot.
        const int inRow = std::min(f.perRow, count - row * f.perRow);
        const double left = marked ? 0 : (area.width() - (inRow * f.size + (inRow - 1) * f.spacing)) / 2;
        const int column = i % f.perRow;
        // Dots of the last line stand in its middle (it is as tall as the mark).
        const double y = row * (f.size + f.spacing) + (row == f.rows - 1 ? (f.lastLine - f.size) / 2 : 0);
        dot->setFrame(ui::Rect(left + column * (f.size + f.spacing), y, f.size, f.size));
    }
    if (!more_) return;
    more_->setHidden(!marked);
    if (!marked) return;
    std::string mark = "+";
    mark += std::to_string(count - f.shown);
    more_->setText(mark);
    const int row = f.rows - 1;
    const int column = f.shown - row * f.perRow;
    const double x = column * (f.size + f.spacing);
    more_->setFrame(ui::Rect(x, row * (f.size + f.spacing), std::max(0.0, area.width() - x), f.lastLine));
}
