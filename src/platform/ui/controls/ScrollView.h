#pragma once

#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/view/View.h"

#include <functional>

namespace ui {

class ScrollIndicators;

// A view whose subviews lie on a larger content area; the content offset is the bounds
// origin, so subviews keep content coordinates while the area scrolls. Programmatic offsets
// are taken as given, until the view's size changes or its content shrinks: an offset then
// left past the end of the content moves back to the last one the user could scroll to.
//
// The user scrolls it with the wheel (a vertical wheel moves it only when it scrolls
// vertically, else the wheel goes on to the view around it; a horizontal wheel or
// Shift+wheel moves it sideways) and with a mouse drag, which pans it as a finger does on
// the phone and glides on with Qt's kinetic deceleration (QScroller) when let go. While the
// user scrolls, thin indicators show where the visible area lies; they fade once it stops.
class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().topLeft(); }
    // Stops a glide the user started, then moves (at once or animated).
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset() const { return inset_; }
    void setContentInset(EdgeInsets inset);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    // The largest offset the user can scroll to on each axis.
    Point maximumContentOffset() const;
    Point minimumContentOffset() const;
    // Whether the user can move the content along the axis at all.
    bool scrollsHorizontally() const;
    bool scrollsVertically() const;

    // A mouse drag is moving the content / the content glides on after one.
    bool isDragging() const;
    bool isDecelerating() const;
    // Ends a glide where it is.
    void stopDeceleration();
    // Shows the scroll indicators for a moment.
    void flashScrollIndicators();

    // Called after every change of the offset.
    std::function<void(ScrollView&)> onScroll;

    // A page of text or rows that is a stop of Tab while it holds more than it shows (the
    // calendar's legend): with the focus (the ring around it) Up and Down scroll it a line,
    // Page Up and Page Down a page, Home and End to its ends.
    void setScrollsByKeyboard(bool scrolls);
    bool offersKeyboardFocus() const override;

protected:
    QWidget* widgetKeptInPlace() const override;
    // Subclasses bring their visible content up to date here.
    virtual void didScroll() {}
    // After a change of the view's size (and the content laid out for it): an offset left past
    // the end of the content (a wider window holds more columns and so fewer rows) moves back to
    // the last offset the user could scroll to, so the view never shows an empty area.
    void keepOffsetInRangeAfterResize();
    // Moves an offset past the end of the content back to the last reachable one.
    void keepOffsetInRange();
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The kinetic scroller's questions (where the content may go) and its moves.
    bool event(QEvent* event) override;

private:
    void applyOffset(Point offset);
    // An offset the user asked for (wheel, drag, glide): applied, with the indicators shown.
    void userScroll(Point offset);
    void scrollerStateChanged();
    Size contentSize_;
    Size rangeCheckedFor_;
    EdgeInsets inset_;
    bool scrollEnabled_ = true;
    bool keyboardScrolls_ = false;
    AnimationClock::Id scrolling_ = 0;
    ScrollIndicators* indicators_ = nullptr;
};

}  // namespace ui
