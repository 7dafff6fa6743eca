#include "screens/CustomCalendarCell.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/core/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr double labelHeight = 20;
constexpr double labelToDots = 3;
constexpr double sideInset = 2;
constexpr double bottomInset = 2;
constexpr double dayFontSize = 15;

// The disc under today's number.
// The disc under today's number: round, or a capsule where the number is wider than tall.
class TodayDisc : public ui::View {
protected:
    void draw(QPainter& painter) override {
        const double radius = std::min(bounds().width(), bounds().height()) / 2;
        if (radius <= 0) return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::theme::color(ui::theme::accent));
        painter.drawRoundedRect(QRectF(0, 0, bounds().width(), bounds().height()), radius, radius);
    }
};

}  // namespace

customCalendarCell::customCalendarCell() {
    // Today's disc is made for the cell that first shows today: a month is 42 cells, made and
    // shown in one frame, and one of them at most is today's.
    day_ = contentView()->addSubview(std::make_unique<ui::Label>());
    day_->setFont(ui::systemFont(dayFontSize));
    day_->setTextAlignment(ui::TextAlignment::center);
    series_ = contentView()->addSubview(std::make_unique<CalendarDayDots>());
}

void customCalendarCell::clearDots() {
    if (series_) series_->removeAllDots();
}

void customCalendarCell::addDot(const QColor& color, const std::string& entrySlug) {
    slug.push_back(entrySlug);
    if (series_) series_->addDot(color);
    setNeedsLayout();
}

void customCalendarCell::setToday(bool today) {
    if (today == today_) return;
    today_ = today;
    // Under the number.
    if (today && !todayMark_) todayMark_ = contentView()->insertSubview(std::make_unique<TodayDisc>(), 0);
    if (todayMark_) todayMark_->setHidden(!today);
    if (day_) day_->setFont(today ? ui::boldSystemFont(dayFontSize) : ui::systemFont(dayFontSize));
    setNeedsLayout();
}

void customCalendarCell::prepareForReuse() {
    clearDots();
    slug.clear();
    setSelected(false);
    setToday(false);
}

void customCalendarCell::layoutSubviews() {
    controls::CalendarDayCell::layoutSubviews();
    const ui::Rect area = contentView()->bounds();
    double numberHeight = labelHeight;
    double gap = labelToDots;
    double bottom = bottomInset;
    // The number keeps one place in every cell (so a week's numbers stand in line): centred
    // over one row of dots in a low cell, near the top in a taller one, which leaves the
    // dots the most room.
    double top = std::clamp((area.height() - numberHeight - gap - 6) / 2, 0.0, 8.0);
    // A cell too low for a line of the dots (as tall as the "+N" mark) under the number with
    // its spacing: the number takes its own line's height at the top, nothing more.
    if (area.height() - top - numberHeight - gap - bottom < CalendarDayDots::markLineHeight()) {
        numberHeight = std::min(labelHeight, std::ceil(QFontMetricsF(ui::boldSystemFont(dayFontSize)).height()));
        gap = 0;
        bottom = 0;
        top = 0;
    }
    if (day_) day_->setFrame(ui::Rect(0, top, area.width(), numberHeight));
    if (todayMark_) {
        // As wide as the number with a margin, and as tall as its line with what the spacing
        // allows, so it stays clear of the dots also where the number has no spacing below it.
        const double height = numberHeight + std::min(4.0, 2 * gap);
        const double textWidth = day_ ? day_->sizeThatFits(ui::Size(0, 0)).width() : 0;
        const double width = std::min(std::max(height, textWidth + 6), area.width());
        todayMark_->setFrame(ui::Rect((area.width() - width) / 2, top + (numberHeight - height) / 2, width, height));
    }
    if (series_) {
        const double dotsTop = top + numberHeight + gap;
        series_->setFrame(ui::Rect(sideInset, dotsTop, std::max(0.0, area.width() - 2 * sideInset),
                                   std::max(0.0, area.height() - dotsTop - bottom)));
    }
}
