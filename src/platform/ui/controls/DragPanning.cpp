#include "platform/ui/controls/DragPanning.h"

#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/view/View.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScroller>
#include <QScrollerProperties>

#include <cmath>

namespace ui {
namespace {

// How far the pointer may move and still make a click (the tap recogniser's slop).
constexpr double kTapSlop = 10;

constexpr const char* kObjectName = "ui.DragPanning";

void configure(QScroller& scroller) {
    QScrollerProperties properties = scroller.scrollerProperties();
    // The drag was recognised already: the content follows the pointer from the press on.
    properties.setScrollMetric(QScrollerProperties::DragStartDistance, 0.0);
    // The content stops at its ends (no rubber band past them).
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller.setScrollerProperties(properties);
}

QPointF localTo(const ScrollView& view, const QPointF& global) { return view.mapFromGlobal(global); }

}  // namespace

DragPanning::DragPanning(QObject* application) : QObject(application) {
    setObjectName(QLatin1String(kObjectName));
    application->installEventFilter(this);
}

void DragPanning::install() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<DragPanning*>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly)) return;
    new DragPanning(app);
}

void DragPanning::reset() {
    phase_ = Phase::idle;
    swallowing_ = false;
    receiver_ = nullptr;
    candidates_.clear();
    target_ = nullptr;
}

bool DragPanning::isPropagatedCopy(const QMouseEvent& event) const {
    // A press nobody took goes on to the parent as a copy with the same time and place.
    return phase_ != Phase::idle && event.timestamp() == pressTime_ && event.globalPosition() == pressGlobal_;
}

bool DragPanning::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (mouse->button() != Qt::LeftButton || !widget) return false;
        if (isPropagatedCopy(*mouse)) return false;
        if (pressed(widget, *mouse)) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::MouseMove:
        if (phase_ == Phase::idle || !watched->isWidgetType()) return false;
        if (moved(*static_cast<QMouseEvent*>(event))) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (phase_ == Phase::idle || !watched->isWidgetType()) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        if (released(*static_cast<QMouseEvent*>(event))) {
            event->accept();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool DragPanning::pressed(QWidget* receiver, const QMouseEvent& event) {
    // A drag still under way (its release went astray) ends here.
    if (phase_ == Phase::panning && target_ && QScroller::hasScroller(target_))
        QScroller::scroller(target_)->handleInput(QScroller::InputRelease, localTo(*target_, event.globalPosition()),
                                                  event.timestamp());
    reset();
    // Plain Qt widgets (a text editor) use drags themselves.
    if (!qobject_cast<View*>(receiver)) return false;
    phase_ = Phase::pressed;
    receiver_ = receiver;
    pressGlobal_ = event.globalPosition();
    pressTime_ = event.timestamp();
    bool stoppedGlide = false;
    followsHorizontal_ = followsVertical_ = false;
    for (QWidget* w = receiver; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto* view = qobject_cast<View*>(w); view && candidates_.empty()) {
            followsHorizontal_ = followsHorizontal_ || view->followsDragsAlong(Qt::Horizontal);
            followsVertical_ = followsVertical_ || view->followsDragsAlong(Qt::Vertical);
        }
        auto* scroll = qobject_cast<ScrollView*>(w);
        if (!scroll || !scroll->isScrollEnabled() || !scroll->isUserInteractionEnabled()) continue;
        candidates_.emplace_back(scroll);
        if (scroll->isDecelerating()) {
            scroll->stopDeceleration();
            stoppedGlide = true;
        }
    }
    if (candidates_.empty()) {
        reset();
        return false;
    }
    // A press that stops a glide only stops it, as a finger does.
    swallowing_ = stoppedGlide;
    return swallowing_;
}

bool DragPanning::moved(const QMouseEvent& event) {
    if (!(event.buttons() & Qt::LeftButton)) {
        reset();  // the release never came here
        return false;
    }
    if (phase_ == Phase::panning) {
        if (target_ && QScroller::hasScroller(target_))
            QScroller::scroller(target_)->handleInput(QScroller::InputMove, localTo(*target_, event.globalPosition()),
                                                      event.timestamp());
        return true;
    }
    if (phase_ == Phase::declined) return swallowing_;
    const QPointF moved = event.globalPosition() - pressGlobal_;
    if (std::hypot(moved.x(), moved.y()) <= kTapSlop) return swallowing_;
    const bool horizontal = std::abs(moved.x()) > std::abs(moved.y());
    // The view under the pointer follows drags along this axis itself.
    if (horizontal ? followsHorizontal_ : followsVertical_) {
        phase_ = Phase::declined;
        return swallowing_;
    }
    for (const QPointer<ScrollView>& scroll : candidates_) {
        if (!scroll) continue;
        if (horizontal ? scroll->scrollsHorizontally() : scroll->scrollsVertically()) {
            takeOver(*scroll, event);
            return true;
        }
    }
    // Nothing scrolls that way: the views below handle the drag themselves.
    phase_ = Phase::declined;
    return swallowing_;
}

void DragPanning::takeOver(ScrollView& target, const QMouseEvent& event) {
    phase_ = Phase::panning;
    target_ = &target;
    if (!swallowing_) {
        // Every view from the press up forgets it: no tap, no highlight.
        std::vector<QPointer<QWidget>> chain;
        for (QWidget* w = receiver_; w; w = w->isWindow() ? nullptr : w->parentWidget()) chain.emplace_back(w);
        for (const QPointer<QWidget>& w : chain) {
            if (!w) continue;
            QEvent cancel(touchesCancelledEvent());
            QCoreApplication::sendEvent(w, &cancel);
        }
    }
    if (!target_) return;
    QScroller* scroller = QScroller::scroller(target_);
    configure(*scroller);
    // From the press on, so the content under the pointer stays under it.
    scroller->handleInput(QScroller::InputPress, localTo(*target_, pressGlobal_), pressTime_);
    if (target_)
        scroller->handleInput(QScroller::InputMove, localTo(*target_, event.globalPosition()), event.timestamp());
}

bool DragPanning::released(const QMouseEvent& event) {
    const bool eaten = phase_ == Phase::panning || swallowing_;
    if (phase_ == Phase::panning && target_ && QScroller::hasScroller(target_))
        QScroller::scroller(target_)->handleInput(QScroller::InputRelease, localTo(*target_, event.globalPosition()),
                                                  event.timestamp());
    reset();
    return eaten;
}

}  // namespace ui
