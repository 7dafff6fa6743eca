#include "screens/CalendarLegend.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Font.h"

namespace {
constexpr double dotSize = 6;
constexpr double dotGap = 8;
constexpr double rowHeight = 20;
}  // namespace

CalendarLegend::CalendarLegend() : ui::View(ui::Rect(0, 0, 160, rowHeight)) {
    dot_ = addSubview(std::make_unique<DotView>(ui::Rect(0, 0, dotSize, dotSize)));
    name_ = addSubview(std::make_unique<ui::Label>());
    name_->setFont(ui::systemFont(13));
    name_->setTextColor(ui::theme::color(ui::theme::primaryText));
}

void CalendarLegend::configure(const std::string& seriesName, const std::string& colorText) {
    console::line(seriesName + " " + colorText);
    if (name_) name_->setText(seriesName);
    if (dot_) dot_->setColor(colorText);
}

void CalendarLegend::layoutSubviews() {
    const double height = bounds().height();
    if (dot_) dot_->setFrame(ui::Rect(0, (height - dotSize) / 2, dotSize, dotSize));
    if (name_) name_->setFrame(ui::Rect(dotSize + dotGap, 0, std::max(0.0, bounds().width() - dotSize - dotGap), height));
}

ui::Size CalendarLegend::intrinsicContentSize() const { return ui::Size(noIntrinsicMetric, rowHeight); }

std::unique_ptr<CalendarLegend> loadCalendarLegendEntry() { return std::make_unique<CalendarLegend>(); }
