#pragma once

#include "platform/ui/view/View.h"
#include "platform/ui/focus/AccessibleFocus.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace ui {

// The keyboard focus of a window: which controls Tab stops at and in what order, which one a
// screen that appears gives the focus, and the ring that shows where the focus is.
//
// Tab stops at every visible, enabled widget of `scope` that takes the focus from Tab (every
// control, text field, grid, table and the tab bar) and that clicks reach (neither hidden, nor
// inside a view that lets clicks through), `scope` itself first when it is such a widget (a
// screen that is one table). The order is the reading order: each view's
// subviews by rows, top to bottom, and left to right within a row, depth first, so the
// navigation bar comes before the screen's content and the tab bar after it. A grid or table
// is one stop; the controls of its focused item's cell follow it.
std::vector<QWidget*> focusChain(QWidget& scope);

// True when the widget could be a stop of Tab now.
bool canTakeKeyboardFocus(const QWidget& widget);

// Scrolls every scroll view around `view` as little as needed to show `rect` (in the view's
// coordinates).
void revealInScrollViews(View& view, const Rect& rect);

// The ring around what has the keyboard focus in a window (the same for every control: the
// colour `theme::focusRing`, two points wide, following the view's corner radius). It stands
// outside what its place names (`View::focusRingPlace`), so it never covers a control's edge or
// the letters near it: around a whole view in that view's parent, above its siblings; around a
// part of a view (a tab, a star, a day) in that view, above its subviews. So it moves, scrolls
// and is clipped with them; a side that would leave the view it stands in comes inside. It
// takes no clicks.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    FocusRing();
    // Puts the ring where the focus widget's view places it; hidden when no view of the
    // window takes the focus from the keyboard (a field or control without a focus policy,
    // an alert holding the keyboard).
    void follow(QWidget* focus);
    // The view the ring marks now, or null when it is hidden.
    View* target() const { return isVisible() ? target_.data() : nullptr; }
    // What it marks, in the target's coordinates (the ring stands just outside it).
    Rect ringRect() const { return ringRect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QPointer<QWidget> focus_;
    QPointer<View> target_;
    // The parent the ring stands in around its target, watched for views added above it.
    QPointer<QWidget> watchedHost_;
    Rect ringRect_;
    // Tells a screen reader where the focus went.
    AccessibleFocus accessibleFocus_;
};

}  // namespace ui
