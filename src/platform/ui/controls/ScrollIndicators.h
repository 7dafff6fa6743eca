#pragma once

#include "platform/ui/core/AnimationClock.h"

#include <QWidget>

namespace ui {

class ScrollView;

// The thin bars along the right and bottom edges of a scroll view that show where its visible
// area lies in the content, as the phone shows them: they appear while the view scrolls and
// fade out once it has been still for a moment. A bar shows only on an axis that scrolls.
// Not a subview: a plain widget over the view, along the edge its bars run on, that stays put
// while the content moves and lets every press through.
class ScrollIndicators : public QWidget {
    Q_OBJECT
public:
    explicit ScrollIndicators(ScrollView& owner);
    ~ScrollIndicators() override;

    // The view scrolled: the bars show at its new offset. Unless `held` (a drag or a glide
    // goes on), they fade after a moment.
    void flash(bool held);
    // 0 hidden, 1 fully shown.
    double opacity() const { return opacity_; }
    // Where the bars are drawn, in the view's coordinates (empty when there is none).
    QRectF verticalBar() const { return bar(true); }
    QRectF horizontalBar() const { return bar(false); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF bar(bool vertical) const;
    // Where the widget stands in the view: the strip along the edge the bars run on.
    QRect strip() const;
    void cancelFade();
    ScrollView& owner_;
    double opacity_ = 0;
    AnimationClock::Id fade_ = 0;
};

}  // namespace ui
