#pragma once

#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/view/View.h"

namespace ui {

// A spinner. `type` is the indicator kit's animation type (kept as given; every type is
// drawn as a rotating arc), `padding` the inner margin.
class ActivityIndicatorView : public View {
    Q_OBJECT
public:
    // Style values of the system spinner.
    enum Style { whiteLarge = 0, white = 1, gray = 2 };

    explicit ActivityIndicatorView(const Rect& frame = {}, int type = 0, QColor color = theme::color(theme::activityIndicator),
                                   double padding = 0);
    ~ActivityIndicatorView() override;

    int type() const { return type_; }
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double padding() const { return padding_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides) { hidesWhenStopped_ = hides; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animation_ != 0; }
    // Rotation of the arc, 0..1 of a turn.
    double phase() const { return phase_; }

protected:
    void draw(QPainter& painter) override;

private:
    int type_;
    QColor color_;
    double padding_;
    bool hidesWhenStopped_ = false;
    AnimationClock::Id animation_ = 0;
    double phase_ = 0;
};

}  // namespace ui
