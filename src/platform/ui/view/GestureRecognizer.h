#pragma once

#include "platform/ui/core/Geometry.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace ui {

class View;

// Recognises a gesture from the mouse on one view and then sends its actions
// (target-action). A view owns the recognisers added to it (View::addGestureRecognizer).
class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class State { possible, began, changed, ended, cancelled, failed };
    using Action = std::function<void(GestureRecognizer& recognizer)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action) { addTarget(std::move(action)); }
    ~GestureRecognizer() override;

    void addTarget(Action action) { actions_.push_back(std::move(action)); }
    View* view() const { return watched_ ? view_ : nullptr; }
    State state() const { return state_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Where the gesture happened, in the coordinates of `in` (the recogniser's view when null).
    Point location(const View* in = nullptr) const;

    // The view takes the recogniser in; called by View::addGestureRecognizer.
    void attach(View* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Decides on a finished press: `from` and `to` in the view's coordinates, `seconds` held.
    virtual bool recognizes(Point from, Point to, double seconds) const = 0;
    void fire(Point at);

private:
    std::vector<Action> actions_;
    // The view as the object it watches: a view being destroyed is no longer a View while its
    // QWidget and QObject parts still send events and delete their children, so identity and
    // the filter go through QObject alone, and `view_` is handed out only while it lives.
    QPointer<QObject> watched_;
    View* view_ = nullptr;
    State state_ = State::possible;
    bool enabled_ = true;
    bool pressed_ = false;
    Point start_;
    Point location_;
    double pressedAt_ = 0;
};

// A click (press and release close together) on the view.
class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;

protected:
    bool recognizes(Point from, Point to, double seconds) const override;
};

enum class SwipeDirection : unsigned { right = 1, left = 2, up = 4, down = 8 };

// A quick drag across the view in one of its directions (right by default).
class SwipeGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;
    SwipeGestureRecognizer(SwipeDirection direction, Action action)
        : GestureRecognizer(std::move(action)), directions_(static_cast<unsigned>(direction)) {}

    // Bits of SwipeDirection; several may be set.
    unsigned direction() const { return directions_; }
    void setDirection(SwipeDirection direction) { directions_ = static_cast<unsigned>(direction); }
    void setDirections(unsigned directions) { directions_ = directions; }

protected:
    bool recognizes(Point from, Point to, double seconds) const override;

private:
    unsigned directions_ = static_cast<unsigned>(SwipeDirection::right);
};

}  // namespace ui
