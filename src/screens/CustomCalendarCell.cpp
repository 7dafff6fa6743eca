#include "screens/CustomCalendarCell.h"

#include "platform/ui/Font.h"

#include <algorithm>

namespace {
constexpr double labelHeight = 20;
constexpr double labelToDots = 3;
constexpr double sideInset = 2;
constexpr double bottomInset = 2;
}  // namespace

customCalendarCell::customCalendarCell() {
    day_ = contentView()->addSubview(std::make_unique<ui::Label>());
    day_->setFont(ui::systemFont(15));
    day_->setTextAlignment(ui::TextAlignment::center);
    series_ = contentView()->addSubview(std::make_unique<CalendarDayDots>());
}

void customCalendarCell::clearDots() {
    if (series_) series_->removeAllDots();
}

void customCalendarCell::addDot(const std::string& colorText, const std::string& entrySlug) {
    slug.push_back(entrySlug);
    if (series_) series_->addDot(colorText.empty() ? "#000" : colorText);
    setNeedsLayout();
}

void customCalendarCell::prepareForReuse() {
    clearDots();
    slug.clear();
    setSelected(false);
}

void customCalendarCell::layoutSubviews() {
    controls::CalendarDayCell::layoutSubviews();
    const ui::Rect area = contentView()->bounds();
    // The number keeps one place in every cell (so a week's numbers stand in line): centred
    // over one row of dots in a low cell, near the top in a taller one, which leaves the
    // dots the most room.
    const double top = std::clamp((area.height() - labelHeight - labelToDots - 6) / 2, 0.0, 8.0);
    if (day_) day_->setFrame(ui::Rect(0, top, area.width(), labelHeight));
    if (series_) {
        const double dotsTop = top + labelHeight + labelToDots;
        series_->setFrame(ui::Rect(sideInset, dotsTop, std::max(0.0, area.width() - 2 * sideInset),
                                   std::max(0.0, area.height() - dotsTop - bottomInset)));
    }
}
