#include "platform/ui/controls/ActivityIndicatorView.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <deque>
#include <tuple>
#include <vector>

namespace ui {
namespace {

// The arc turns in steps of 5 degrees: at 0.9 s a turn, 80 a second, smoother than a display
// shows, and a step is a picture drawn once.
constexpr int kStepsPerTurn = 72;

// One way a spinner looks (its size in pixels, scale, margin and colour) at every step of a
// turn, each picture drawn at the first paint that needs it. Spinners come many at a time (one on
// each poster of a grid still on its way) and look the same: a paint puts a picture in place
// instead of stroking an antialiased arc.
class SpinnerFrames {
public:
    static SpinnerFrames& shared() {
        static SpinnerFrames frames;
        return frames;
    }

    const QImage& frame(QSize pixels, qreal scale, double padding, const QColor& color, int step) {
        const Look look{pixels.width(), pixels.height(), scale, padding, color.rgba64()};
        auto found = std::find_if(looks_.begin(), looks_.end(), [&](const Frames& f) { return f.look == look; });
        if (found == looks_.end()) {
            // A few looks are kept (a grid's posters, a screen's wait): the oldest goes first.
            if (looks_.size() >= kLooksKept) looks_.pop_front();
            looks_.push_back(Frames{look, std::vector<QImage>(kStepsPerTurn)});
            found = std::prev(looks_.end());
        }
        QImage& picture = found->pictures[static_cast<std::size_t>(step)];
        if (picture.isNull()) picture = draw(pixels, scale, padding, color, step);
        return picture;
    }

    // The arc at `step` in a box of `size` points.
    static void drawArc(QPainter& painter, QSizeF size, double padding, const QColor& color, int step) {
        const double side = std::min(size.width(), size.height()) - 2 * padding;
        if (side <= 0) return;
        QRectF box(0, 0, side, side);
        box.moveCenter(QRectF(QPointF(0, 0), size).center());
        const double pen = std::max(2.0, side / 14);
        box.adjust(pen, pen, -pen, -pen);
        painter.setPen(QPen(color, pen, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(box, -step * 360 * 16 / kStepsPerTurn, 270 * 16);
    }

private:
    static constexpr std::size_t kLooksKept = 4;
    struct Look {
        int width, height;
        qreal scale;
        double padding;
        QRgba64 color;
        bool operator==(const Look& other) const {
            return std::tie(width, height, scale, padding) == std::tie(other.width, other.height, other.scale, other.padding) &&
                   color == other.color;
        }
    };
    struct Frames {
        Look look;
        std::vector<QImage> pictures;
    };

    static QImage draw(QSize pixels, qreal scale, double padding, const QColor& color, int step) {
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(scale);
        picture.fill(theme::color(theme::clear));
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        drawArc(painter, QSizeF(pixels.width() / scale, pixels.height() / scale), padding, color, step);
        return picture;
    }

    std::deque<Frames> looks_;
};

int stepOf(double phase) {
    const int step = static_cast<int>(std::floor(phase * kStepsPerTurn)) % kStepsPerTurn;
    return step < 0 ? step + kStepsPerTurn : step;
}

}  // namespace

ActivityIndicatorView::ActivityIndicatorView(const Rect& frame, int type, QColor color, double padding)
    : View(frame), type_(type), color_(std::move(color)), padding_(padding) {}

ActivityIndicatorView::~ActivityIndicatorView() {
    if (animation_) AnimationClock::shared().cancel(animation_);
}

void ActivityIndicatorView::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ActivityIndicatorView::startAnimating() {
    if (animation_) return;
    if (hidesWhenStopped_) setHidden(false);
    QPointer<ActivityIndicatorView> self(this);
    animation_ = AnimationClock::shared().add(
        0.9, 0, Curve::linear,
        [self](double p) {
            if (!self) return;
            const bool moved = stepOf(p) != stepOf(self->phase_);
            self->phase_ = p;
            // Painted again only when the arc turns a step further.
            if (moved) self->update();
        },
        {}, true);
}

void ActivityIndicatorView::stopAnimating() {
    if (!animation_) return;
    AnimationClock::Id id = animation_;
    animation_ = 0;
    AnimationClock::shared().cancel(id);
    if (hidesWhenStopped_) setHidden(true);
    update();
}

void ActivityIndicatorView::draw(QPainter& painter) {
    const int step = stepOf(phase_);
    const QTransform device = painter.deviceTransform();
    const qreal scale = device.m11();
    const QSize pixels(static_cast<int>(std::ceil(width() * scale)), static_cast<int>(std::ceil(height() * scale)));
    // A picture of the step on whole pixels (the usual case); drawn as it is otherwise.
    if (device.type() > QTransform::TxScale || scale != device.m22() || scale <= 0 || pixels.isEmpty() ||
        device.dx() != std::round(device.dx()) || device.dy() != std::round(device.dy())) {
        SpinnerFrames::drawArc(painter, QSizeF(width(), height()), padding_, color_, step);
        return;
    }
    painter.drawImage(QRectF(0, 0, width(), height()), SpinnerFrames::shared().frame(pixels, scale, padding_, color_, step));
}

}  // namespace ui
