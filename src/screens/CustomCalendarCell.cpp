#include "screens/CustomCalendarCell.h"

#include "platform/ui/Font.h"
#include "screens/DotView.h"

namespace {
constexpr double dotSize = 6;
constexpr double dotSpacing = 2;
}  // namespace

customCalendarCell::customCalendarCell() {
    day_ = contentView()->addSubview(std::make_unique<ui::Label>());
    day_->setFont(ui::systemFont(15));
    day_->setTextAlignment(ui::TextAlignment::center);
    series_ = contentView()->addSubview(std::make_unique<ui::StackView>(ui::Rect(), ui::StackView::Axis::horizontal));
    series_->setSpacing(dotSpacing);
}

void customCalendarCell::clearDots() {
    if (!series_) return;
    for (ui::View* dot : series_->arrangedSubviews()) {
        series_->removeArrangedSubview(dot);
        dot->removeFromSuperview();
    }
}

void customCalendarCell::addDot(const std::string& colorText, const std::string& entrySlug) {
    auto dot = std::make_unique<DotView>(ui::Rect(0, 0, dotSize, dotSize));
    slug.push_back(entrySlug);
    dot->setColor(colorText.empty() ? "#000" : colorText);
    if (series_) series_->addArrangedSubview(std::move(dot));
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
    const double labelHeight = 20;
    const double top = std::max(0.0, (area.height() - labelHeight - dotSize - 4) / 2);
    if (day_) day_->setFrame(ui::Rect(0, top, area.width(), labelHeight));
    if (series_) {
        const auto count = static_cast<double>(series_->arrangedSubviews().size());
        const double width = std::min(area.width(), count * dotSize + std::max(0.0, count - 1) * dotSpacing);
        series_->setFrame(ui::Rect((area.width() - width) / 2, top + labelHeight + 4, width, dotSize));
    }
}
