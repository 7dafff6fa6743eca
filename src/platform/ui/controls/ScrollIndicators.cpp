#include "platform/ui/controls/ScrollIndicators.h"

#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/core/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// How long the bars stay after the last move, and how long they take to fade.
constexpr double kHoldSeconds = 0.5;
constexpr double kFadeSeconds = 0.3;

// Length and start of a bar along a track: the visible share of the content, at least the
// minimum length.
std::pair<double, double> barAlong(double track, double visible, double content, double offset, double minimum) {
    if (content <= 0 || track <= 0) return {0, 0};
    const double length = std::clamp(track * visible / content, std::min(minimum, track), track);
    const double travel = std::max(0.0, content - visible);
    const double progress = travel > 0 ? std::clamp(offset / travel, 0.0, 1.0) : 0;
    return {length, (track - length) * progress};
}

}  // namespace

ScrollIndicators::ScrollIndicators(ScrollView& owner) : QWidget(&owner), owner_(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

ScrollIndicators::~ScrollIndicators() { cancelFade(); }

void ScrollIndicators::cancelFade() {
    if (!fade_) return;
    const AnimationClock::Id id = fade_;
    fade_ = 0;
    AnimationClock::shared().cancel(id);
}

QRectF ScrollIndicators::bar(bool vertical) const {
    if (vertical ? !owner_.scrollsVertically() : !owner_.scrollsHorizontally()) return {};
    const double inset = theme::size(theme::scrollIndicatorInset);
    const double thickness = theme::size(theme::scrollIndicatorThickness);
    const Size visible = owner_.frame().size();
    const auto along = [vertical](const Point& p) { return vertical ? p.y() : p.x(); };
    const double extent = vertical ? visible.height() : visible.width();
    const double across = vertical ? visible.width() : visible.height();
    // The track stops short of the corner where the other bar runs.
    const bool other = vertical ? owner_.scrollsHorizontally() : owner_.scrollsVertically();
    const double track = extent - 2 * inset - (other ? thickness + inset : 0);
    const double min = along(owner_.minimumContentOffset());
    const auto [length, start] = barAlong(track, extent, along(owner_.maximumContentOffset()) - min + extent,
                                          along(owner_.contentOffset()) - min,
                                          theme::size(theme::scrollIndicatorMinimumLength));
    return vertical ? QRectF(across - inset - thickness, inset + start, thickness, length)
                    : QRectF(inset + start, across - inset - thickness, length, thickness);
}

QRect ScrollIndicators::strip() const {
    // Along the edges the bars run on, a pixel or two wider than a bar for its antialiased
    // edge: the view's content moves under the strip without this widget being painted anew
    // beyond it (a widget over the whole view would be).
    const QRect whole(0, 0, static_cast<int>(owner_.frame().width()), static_cast<int>(owner_.frame().height()));
    const int across = static_cast<int>(std::ceil(theme::size(theme::scrollIndicatorInset) +
                                                   theme::size(theme::scrollIndicatorThickness))) + 2;
    const bool vertical = owner_.scrollsVertically();
    const bool horizontal = owner_.scrollsHorizontally();
    if (vertical == horizontal) return whole;
    return vertical ? whole.adjusted(whole.width() - across, 0, 0, 0) : whole.adjusted(0, whole.height() - across, 0, 0);
}

void ScrollIndicators::flash(bool held) {
    cancelFade();
    setGeometry(strip());
    opacity_ = 1;
    raise();  // over subviews added since
    show();
    update();
    if (held) return;
    QPointer<ScrollIndicators> self(this);
    fade_ = AnimationClock::shared().add(
        kFadeSeconds, kHoldSeconds, Curve::easeOut,
        [self](double t) {
            if (!self) return;
            self->opacity_ = 1 - t;
            self->update();
        },
        [self](bool finished) {
            if (!self || !finished) return;
            self->fade_ = 0;
            self->hide();
        });
}

void ScrollIndicators::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    painter.translate(-pos());  // the bars are placed in the view's coordinates
    for (const QRectF& bar : {verticalBar(), horizontalBar()}) {
        if (bar.isEmpty()) continue;
        const double radius = std::min(bar.width(), bar.height()) / 2;
        QPainterPath shape;
        shape.addRoundedRect(bar, radius, radius);
        painter.setPen(QPen(theme::color(theme::scrollIndicatorEdge), 1));
        painter.setBrush(theme::color(theme::scrollIndicator));
        painter.drawPath(shape);
    }
}

}  // namespace ui
