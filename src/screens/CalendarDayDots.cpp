#include "screens/CalendarDayDots.h"

#include "platform/foundation/Log.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/Theme.h"
#include "screens/DotView.h"

#include <QFontMetricsF>
#include <QPainter>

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

CalendarDayDots::CalendarDayDots() = default;

void CalendarDayDots::addDot(const QColor& color) {
    if (console::debugEnabled()) console::debug(color.name(QColor::HexRgb).toUpper().toStdString());
    colors_.push_back(color);
    placesValid_ = false;
    setNeedsLayout();
    update();
}

void CalendarDayDots::removeAllDots() {
    if (colors_.empty()) return;
    colors_.clear();
    placesValid_ = false;
    if (more_) more_->setHidden(true);
    setNeedsLayout();
    update();
}

std::vector<DayDot> CalendarDayDots::dots() const {
    place();
    std::vector<DayDot> all(colors_.size());
    for (std::size_t i = 0; i < colors_.size(); ++i) {
        all[i].color = colors_[i];
        if (i < places_.size()) {
            all[i].frame = places_[i];
            all[i].hidden = false;
        }
    }
    return all;
}

DayDotsFit CalendarDayDots::fit(ui::Size area) const {
    const QFont font = ui::boldSystemFont(markFontSize);
    const QFontMetricsF metrics(font);
    return fitDayDots(
        static_cast<int>(colors_.size()), area,
        [&metrics](int hidden) { return metrics.horizontalAdvance(QStringLiteral("+%1").arg(hidden)); },
        markLineHeight());
}

void CalendarDayDots::place() const {
    const ui::Size size = bounds().size();
    if (placesValid_ && size == placedSize_ && colors_.size() == placedCount_) return;
    placesValid_ = true;
    placedSize_ = size;
    placedCount_ = colors_.size();
    places_.clear();
    if (colors_.empty()) {
        placed_ = DayDotsFit();
        return;
    }
    const DayDotsFit f = fit(size);
    placed_ = f;
    const int count = static_cast<int>(colors_.size());
    const bool marked = f.shown < count;
    places_.reserve(static_cast<std::size_t>(std::max(0, f.shown)));
    for (int i = 0; i < f.shown && i < count; ++i) {
        const int row = i / f.perRow;
        // Rows are centred; with the mark they start at the left, the mark after the last dot.
        const int inRow = std::min(f.perRow, count - row * f.perRow);
        const double left = marked ? 0 : (size.width() - (inRow * f.size + (inRow - 1) * f.spacing)) / 2;
        const int column = i % f.perRow;
        // Dots of the last line stand in its middle (it is as tall as the mark).
        const double y = row * (f.size + f.spacing) + (row == f.rows - 1 ? (f.lastLine - f.size) / 2 : 0);
        places_.emplace_back(left + column * (f.size + f.spacing), y, f.size, f.size);
    }
}

void CalendarDayDots::layoutSubviews() {
    place();
    const int count = static_cast<int>(colors_.size());
    const DayDotsFit& f = placed_;
    const bool marked = f.shown < count;
    if (more_) more_->setHidden(!marked);
    if (!marked) return;
    // Made for the first day that needs it: most days of a month draw every dot.
    if (!more_) {
        more_ = addSubview(std::make_unique<ui::Label>());
        more_->setFont(ui::boldSystemFont(markFontSize));
        more_->setTextColor(ui::theme::color(ui::theme::primaryText));
    }
    std::string mark = "+";
    mark += std::to_string(count - f.shown);
    more_->setText(mark);
    const int row = f.rows - 1;
    const int column = f.shown - row * f.perRow;
    const double x = column * (f.size + f.spacing);
    more_->setFrame(ui::Rect(x, row * (f.size + f.spacing), std::max(0.0, bounds().width() - x), f.lastLine));
}

void CalendarDayDots::draw(QPainter& painter) {
    place();
    if (places_.empty()) return;
    // Each dot stands where a view of it would: its frame rounded to whole pixels. Under a plain
    // scale that keeps those pixels whole (every window, a picture at any whole scale) the dots
    // are pictures drawn once per colour; otherwise each is drawn as a circle.
    const QTransform device = painter.deviceTransform();
    const double scale = device.m11();
    const auto whole = [](double value) { return std::abs(value - std::round(value)) < 1e-6; };
    const bool pictures = device.type() <= QTransform::TxScale && scale > 0 && device.m22() == scale;
    std::vector<std::pair<QRgb, QPixmap>> drawn;  // the pictures of this size, by colour
    for (std::size_t i = 0; i < places_.size(); ++i) {
        const ui::Rect& place = places_[i];
        const QPointF origin(static_cast<double>(std::lround(place.left())), static_cast<double>(std::lround(place.top())));
        const QPointF at = device.map(origin);
        if (!pictures || !whole(at.x()) || !whole(at.y())) {
            // Within the dot's own square, as a view of it would be.
            painter.save();
            painter.setClipRect(QRectF(origin, place.size()), Qt::IntersectClip);
            DotView::drawDot(painter, origin, place.size(), colors_[i]);
            painter.restore();
            continue;
        }
        const QRgb rgba = colors_[i].rgba();
        auto picture = std::find_if(drawn.begin(), drawn.end(), [&](const auto& known) { return known.first == rgba; });
        // Every dot of the day has one size.
        if (picture == drawn.end()) picture = drawn.insert(drawn.end(), {rgba, DotView::dotPicture(colors_[i], place.size(), scale)});
        painter.drawPixmap(origin, picture->second);
    }
}
