#include "platform/ui/view/GestureRecognizer.h"

#include "platform/ui/view/View.h"

#include <QDateTime>
#include <QMouseEvent>

#include <cmath>

namespace ui {
namespace {

// How far a press may wander and still be a tap, how far a swipe must go, and how quickly.
constexpr double kTapSlop = 10;
constexpr double kSwipeDistance = 50;
constexpr double kSwipeSeconds = 1.0;

double seconds() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

}  // namespace

GestureRecognizer::~GestureRecognizer() {
    if (watched_) watched_->removeEventFilter(this);
}

void GestureRecognizer::attach(View* view) {
    if (watched_) watched_->removeEventFilter(this);
    view_ = view;
    watched_ = view;
    if (view) view->installEventFilter(this);
}

Point GestureRecognizer::location(const View* in) const {
    const View* own = view();
    if (!in || !own || in == own) return location_;
    return in->mapFrom(own, location_);
}

bool GestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    if (!watched_ || watched != watched_.data() || !enabled_) return false;
    if (event->type() == touchesCancelledEvent()) {
        // A scroll view's pan took the press over: this gesture did not happen.
        if (pressed_) state_ = State::cancelled;
        pressed_ = false;
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) break;
        // The press may land on a subview and come up to this view: map it from the receiver.
        pressed_ = true;
        start_ = mouse->position();
        pressedAt_ = seconds();
        state_ = State::possible;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressed_ || mouse->button() != Qt::LeftButton) break;
        pressed_ = false;
        const Point end = mouse->position();
        if (recognizes(start_, end, seconds() - pressedAt_)) fire(end);
        else state_ = State::failed;
        break;
    }
    default: break;
    }
    return false;  // the view still gets its events
}

void GestureRecognizer::fire(Point at) {
    location_ = at;
    state_ = State::ended;
    // An action may remove the view (and this recogniser with it): run a copy.
    QPointer<GestureRecognizer> self(this);
    const auto actions = actions_;
    for (const auto& action : actions) {
        if (!self) return;
        if (action) action(*this);
    }
}

bool TapGestureRecognizer::recognizes(Point from, Point to, double) const {
    const Point moved = to - from;
    return std::hypot(moved.x(), moved.y()) <= kTapSlop;
}

bool SwipeGestureRecognizer::recognizes(Point from, Point to, double held) const {
    if (held > kSwipeSeconds) return false;
    const Point moved = to - from;
    const bool horizontal = std::abs(moved.x()) >= std::abs(moved.y());
    SwipeDirection direction;
    double distance;
    if (horizontal) {
        direction = moved.x() > 0 ? SwipeDirection::right : SwipeDirection::left;
        distance = std::abs(moved.x());
    } else {
        direction = moved.y() > 0 ? SwipeDirection::down : SwipeDirection::up;
        distance = std::abs(moved.y());
    }
    return distance >= kSwipeDistance && (directions_ & static_cast<unsigned>(direction)) != 0;
}

}  // namespace ui
