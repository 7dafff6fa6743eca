#pragma once

#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/view/View.h"

#include <QColor>

namespace ui {

// A thin bar that fills from the leading edge as progress goes from 0 to 1 (a download's
// progress in a row).
class ProgressView : public View {
    Q_OBJECT
public:
    explicit ProgressView(const Rect& frame = {});
    ~ProgressView() override;

    // 0..1; values outside are clamped. The model value is final at once; an animated
    // change moves the drawn bar on the shared clock.
    double progress() const { return progress_; }
    void setProgress(double progress, bool animated = false);
    double presentationProgress() const { return shown_; }
    // Invalid colours mean the view's tint colour and the theme's track colour.
    QColor progressTintColor() const { return progressTint_; }
    void setProgressTintColor(const QColor& color);
    QColor trackTintColor() const { return trackTint_; }
    void setTrackTintColor(const QColor& color);

    Size sizeThatFits(Size size) const override;

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;
    void draw(QPainter& painter) override;

private:
    double progress_ = 0;
    double shown_ = 0;
    QColor progressTint_;
    QColor trackTint_;
    AnimationClock::Id animation_ = 0;
};

}  // namespace ui
