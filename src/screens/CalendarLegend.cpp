/*
 * A legend row lays out a colour dot beside a series name that wraps, measures its height for a
 * width with a cached result, and speaks itself to screen readers as one text. A slice groups rows
 * so they appear together: showSeries reconfigures the rows it already has for a run of series and
 * deletes the rest, while addRow appends new rows. Rows are held through QPointer, so rows deleted
 * elsewhere drop out at the next showSeries.
 */
#include "screens/CalendarLegend.h"

#include "platform/foundation/Log.h"
#include "platform/ui/core/Font.h"
#include "screens/CalendarEntries.h"

#include <algorithm>
#include <cmath>

namespace {
// Sizes in points shared by measuring and layout; heightForWidth and layoutSubviews must use the
// same values.
constexpr double dotSize = 8;
constexpr double dotGap = 8;
constexpr double rowHeight = 20;
constexpr double linePadding = 3;
}  // namespace

// Starts one row high; the height it is given later comes from heightForWidth.
CalendarLegend::CalendarLegend() : ui::View(ui::Rect(0, 0, 160, rowHeight)) {
    dot_ = addSubview(std::make_unique<DotView>(ui::Rect(0, 0, dotSize, dotSize)));
    name_ = addSubview(std::make_unique<ui::Label>());
    name_->setFont(ui::systemFont(13));
    name_->setTextColor(ui::theme::color(ui::theme::primaryText));
    // Zero lines lets the name wrap over as many lines as its height allows.
    name_->setNumberOfLines(0);
}

void CalendarLegend::configure(const std::string& seriesName, const std::string& colorText) {
    // Logs every row configured, with its name and colour text.
    console::debug(seriesName + " " + colorText);
    if (name_) name_->setText(seriesName);
    if (dot_) dot_->setColor(colorText);
}

void CalendarLegend::describeForAccessibility(ui::AccessibleInfo& info) const {
    // A row with no name describes nothing, so an unfilled row is not announced.
    if (!name_ || name_->text().empty()) return;
    info.role = QAccessible::StaticText;
    info.name = name_->text();
    if (dot_) info.name += ", " + calendar::colorWords(dot_->color());
    // Its label and dot are said in its name, not again on their own.
    info.namedByContent = true;
}

double CalendarLegend::heightForWidth(double width) const {
    if (!name_ || name_->text().empty()) return rowHeight;
    const std::string name = name_->text();
    // The cache answers only for the same width and text; any other width or a renamed row is
    // measured again.
    if (measured_.width == width && measured_.name == name) return measured_.height;
    // The label gets the width left after dot and gap, at least 1: width 160 leaves 144, a name
    // 15.3 high rounds up to 16 and the row is 16 + 6 = 22, while a name under 14 high keeps the
    // 20-point row.
    const double text = std::ceil(name_->sizeThatFits(ui::Size(std::max(1.0, width - dotSize - dotGap), 0)).height());
    measured_ = {width, name, std::max(rowHeight, text + 2 * linePadding)};
    return measured_.height;
}

void CalendarLegend::layoutSubviews() {
    const double height = bounds().height();
    // The dot stands beside the name's first line.
    if (dot_) dot_->setFrame(ui::Rect(0, (rowHeight - dotSize) / 2, dotSize, dotSize));
    if (name_) name_->setFrame(ui::Rect(dotSize + dotGap, 0, std::max(0.0, bounds().width() - dotSize - dotGap), height));
}

// No width of its own; only the one-line height.
ui::Size CalendarLegend::intrinsicContentSize() const { return ui::Size(noIntrinsicMetric, rowHeight); }

std::size_t CalendarLegendSlice::showSeries(const std::vector<std::pair<std::string, std::string>>& series,
                                            std::size_t from) {
    // Rows already deleted are dropped first, so the indexes below count only live rows.
    std::erase_if(rows_, [](const QPointer<CalendarLegend>& row) { return row.isNull(); });
    // A start past the end shows nothing; otherwise as many rows as both the slice and the
    // remaining series allow, e.g. 5 rows and 12 series from 10 use 2.
    const std::size_t used = from < series.size() ? std::min(rows_.size(), series.size() - from) : 0;
    for (std::size_t i = 0; i < used; ++i) {
        rows_[i]->configure(series[from + i].first, series[from + i].second);
        rows_[i]->setAlpha(1);
    }
    // The rows this month does not need here go: the slice's next rows are the next slice's.
    for (std::size_t i = used; i < rows_.size(); ++i) {
        rows_[i]->setAlpha(0);
        // Deletion is deferred; the row is faded at once so it is not seen until it goes.
        ui::deleteViewLater(rows_[i].data());
    }
    // Only the used rows are kept, so the count returned is also the new size of rows().
    rows_.resize(used);
    return used;
}

void CalendarLegendSlice::addRow(std::unique_ptr<CalendarLegend> row) { rows_.emplace_back(addSubview(std::move(row))); }

std::unique_ptr<CalendarLegend> loadCalendarLegendEntry() { return std::make_unique<CalendarLegend>(); }
