#pragma once

#include "platform/ui/AnimationClock.h"
#include "platform/ui/View.h"

#include <functional>

namespace ui {

// A view whose subviews lie on a larger content area; the content offset is the bounds
// origin, so subviews keep content coordinates while the area scrolls. The mouse wheel
// scrolls within the content; programmatic offsets are taken as given.
class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().topLeft(); }
    void setContentOffset(Point offset, bool animated = false);
    EdgeInsets contentInset() const { return inset_; }
    void setContentInset(EdgeInsets inset);
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    // The largest offset the user can scroll to on each axis.
    Point maximumContentOffset() const;
    Point minimumContentOffset() const;

    // Called after every change of the offset.
    std::function<void(ScrollView&)> onScroll;

protected:
    // Subclasses bring their visible content up to date here.
    virtual void didScroll() {}
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyOffset(Point offset);
    Size contentSize_;
    EdgeInsets inset_;
    bool scrollEnabled_ = true;
    AnimationClock::Id scrolling_ = 0;
};

}  // namespace ui
