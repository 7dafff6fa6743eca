/*
 * Draws a scroll view's bars on an overlay child widget that takes no mouse events or focus. flash
 * sizes the overlay to the owner, shows it fully opaque and, unless held, starts a fade on the
 * shared animation clock that hides it at the end. Each flash cancels the fade before it. The bar
 * rectangles are worked out again from the owner's offsets, insets and size at every paint.
 */
#include "platform/ui/ScrollIndicators.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ui {
namespace {

// How long the bars stay after the last move, and how long they take to fade.
constexpr double kHoldSeconds = 0.5;
constexpr double kFadeSeconds = 0.3;

// Length and start of a bar along a track: the visible share of the content, at least the
// minimum length.
std::pair<double, double> barAlong(double track, double visible, double content, double offset, double minimum) {
    // With no content or no track the bar has zero length, so paintEvent skips it as empty.
    if (content <= 0 || track <= 0) return {0, 0};
    // Example: track 200, visible 100, content 400 gives length 50. The lower bound is capped at
    // the track, so std::clamp always gets a low bound no larger than its high bound, even on a
    // short track.
    const double length = std::clamp(track * visible / content, std::min(minimum, track), track);
    const double travel = std::max(0.0, content - visible);
    // With content 400 and visible 100, travel is 300; an offset of 150 gives progress 0.5 and a
    // start of (200 - 50) * 0.5 = 75. Offsets past either end pin the bar to that end.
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
    // fade_ is cleared before the cancel, so it never names an animation that is already being
    // cancelled.
    const AnimationClock::Id id = fade_;
    fade_ = 0;
    AnimationClock::shared().cancel(id);
}

QRectF ScrollIndicators::verticalBar() const {
    if (!owner_.scrollsVertically()) return {};
    const double inset = theme::size(theme::scrollIndicatorInset);
    const double thickness = theme::size(theme::scrollIndicatorThickness);
    const Size visible = owner_.frame().size();
    // The track stops short of the corner where the other bar runs.
    const double track = visible.height() - 2 * inset - (owner_.scrollsHorizontally() ? thickness + inset : 0);
    const double min = owner_.minimumContentOffset().y();
    // The content length is the offset range plus one visible height, measured from the minimum
    // offset, so insets count as room to scroll.
    const auto [length, start] = barAlong(track, visible.height(),
                                          owner_.maximumContentOffset().y() - min + visible.height(),
                                          owner_.contentOffset().y() - min, theme::size(theme::scrollIndicatorMinimumLength));
    // The bar runs down the right edge, inset from it, with its top at the inset plus the start
    // along the track.
    return {visible.width() - inset - thickness, inset + start, thickness, length};
}

QRectF ScrollIndicators::horizontalBar() const {
    if (!owner_.scrollsHorizontally()) return {};
    const double inset = theme::size(theme::scrollIndicatorInset);
    const double thickness = theme::size(theme::scrollIndicatorThickness);
    const Size visible = owner_.frame().size();
    const double track = visible.width() - 2 * inset - (owner_.scrollsVertically() ? thickness + inset : 0);
    const double min = owner_.minimumContentOffset().x();
    const auto [length, start] = barAlong(track, visible.width(),
                                          owner_.maximumContentOffset().x() - min + visible.width(),
                                          owner_.contentOffset().x() - min, theme::size(theme::scrollIndicatorMinimumLength));
    return {inset + start, visible.height() - inset - thickness, length, thickness};
}

void ScrollIndicators::flash(bool held) {
    cancelFade();
    const Size visible = owner_.frame().size();
    // The overlay takes the owner's current frame size, so bars follow any resize made since the
    // last flash.
    setGeometry(0, 0, static_cast<int>(visible.width()), static_cast<int>(visible.height()));
    opacity_ = 1;
    raise();  // over subviews added since
    show();
    update();
    // Held bars stay fully opaque until a later flash that is not held.
    if (held) return;
    QPointer<ScrollIndicators> self(this);
    // The opacity falls from 1 to 0 with an ease-out curve. Both callbacks hold a QPointer, so
    // they do nothing once the overlay is destroyed.
    fade_ = AnimationClock::shared().add(
        kFadeSeconds, kHoldSeconds, Curve::easeOut,
        [self](double t) {
            if (!self) return;
            self->opacity_ = 1 - t;
            self->update();
        },
        [self](bool finished) {
            // Only a fade that finishes clears fade_ and hides the bars; a cancelled one leaves
            // them to the flash that cancelled it.
            if (!self || !finished) return;
            self->fade_ = 0;
            self->hide();
        });
}

void ScrollIndicators::paintEvent(QPaintEvent*) {
    // Once fully faded, nothing is drawn.
    if (opacity_ <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    for (const QRectF& bar : {verticalBar(), horizontalBar()}) {
        if (bar.isEmpty()) continue;
        // A radius of half the thickness makes both ends of the bar round.
        const double radius = std::min(bar.width(), bar.height()) / 2;
        QPainterPath shape;
        shape.addRoundedRect(bar, radius, radius);
        painter.setPen(QPen(theme::color(theme::scrollIndicatorEdge), 1));
        painter.setBrush(theme::color(theme::scrollIndicator));
        painter.drawPath(shape);
    }
}

}  // namespace ui
