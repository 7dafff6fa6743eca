#pragma once

#include "platform/ui/core/Geometry.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QMouseEvent;
class QWidget;

namespace ui {

class ScrollView;

// Mouse drags pan scroll views, as a finger's pan does on the phone. The press goes where it
// always goes (a cell, a button); once the pointer has moved past the tap slop, the nearest
// scroll view above the press that scrolls along the drag's main axis takes the drag over:
// every view from the press up is told its touch was cancelled (no tap fires), the remaining
// moves and the release go to that view's kinetic scroller (QScroller: panning, then the glide
// with Qt's deceleration) and no widget sees them. When no scroll view moves along that axis
// the drag is left alone, so a row's leftward swipe in a vertical list and the calendar's
// sideways drag keep working; so is a drag along an axis that a view under the pointer
// follows itself (`View::followsDragsAlong`: a picker's wheel turns with a vertical drag). A press on a view that is still gliding stops it and is no tap.
// Presses on plain Qt widgets (a text editor) never pan.
//
// One application-wide event filter, owned by the application object, installed by the first
// scroll view.
class DragPanning : public QObject {
    Q_OBJECT
public:
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DragPanning(QObject* application);
    enum class Phase { idle, pressed, panning, declined };

    bool pressed(QWidget* receiver, const QMouseEvent& event);
    bool moved(const QMouseEvent& event);
    bool released(const QMouseEvent& event);
    bool isPropagatedCopy(const QMouseEvent& event) const;
    void takeOver(ScrollView& target, const QMouseEvent& event);
    void reset();

    Phase phase_ = Phase::idle;
    // The press was eaten (it stopped a glide): everything up to the release is eaten too.
    bool swallowing_ = false;
    QPointer<QWidget> receiver_;
    std::vector<QPointer<ScrollView>> candidates_;  // nearest first
    QPointer<ScrollView> target_;
    // A view between the press and the nearest scroll view follows drags along the axis itself.
    bool followsHorizontal_ = false;
    bool followsVertical_ = false;
    QPointF pressGlobal_;
    quint64 pressTime_ = 0;
};

}  // namespace ui
