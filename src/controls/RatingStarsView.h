#pragma once

#include "platform/ui/controls/Control.h"

#include <functional>

// A row of stars that shows a rating (fractions fill part of a star) and reports the rating a
// touch gives: the stars up to the touched point in steps of the rating step (whole stars, or
// half stars), never less than the smallest touch rating. With the keyboard focus, Left and
// Right move the focus ring a step (a star, or half a star: the ring then stands around that
// half), starting where the rating reaches, and Return or Space touches the step in the ring.
class RatingStarsView : public ui::Control {
    Q_OBJECT
public:
    explicit RatingStarsView(const ui::Rect& frame = {});

    int starCount() const { return stars_; }
    void setStarCount(int count);
    double rating() const { return rating_; }
    // Kept between 0 and the star count.
    void setRating(double rating);
    double minTouchRating() const { return minTouch_; }
    void setMinTouchRating(double rating) { minTouch_ = rating; }
    // What a touch or a key chooses among: 1 (whole stars, the default) or 0.5 (half stars).
    double ratingStep() const { return step_; }
    void setRatingStep(double step);
    // Whether a touch changes the shown rating and reports it.
    bool updateOnTouch() const { return updateOnTouch_; }
    void setUpdateOnTouch(bool update) { updateOnTouch_ = update; }

    // Called with the touched rating when a touch ends on the stars.
    std::function<void(double)> didFinishTouching;

    // The rating a touch at x (in the view's coordinates) gives.
    double ratingAt(double x) const;

    ui::Size sizeThatFits(ui::Size size) const override;

    // The star in the focus ring, 1 to the star count.
    int focusedStar() const;
    // The rating Return gives: the end of the step in the ring.
    double focusedRating() const { return focused_; }
    ui::FocusRingPlace focusRingPlace() override;
    // A screen reader's steps touch the star after or before the rating (RatingStarsAccessibility.cpp).
    bool accessibilityAdjust(int step) override;
    // A value a screen reader sets is one touch at that rating, on the stars' steps.
    bool accessibilitySetValue(double value) override;

protected:
    void describeForAccessibility(ui::AccessibleInfo& info) const override;
    void draw(QPainter& painter) override;
    void tapped(ui::Point location) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyActivated() override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int stars_ = 5;
    double rating_ = 0;
    double minTouch_ = 1;
    bool updateOnTouch_ = true;
    double step_ = 1;
    double focused_ = 1;
    bool focusedOnce_ = false;
    // The smallest rating a touch or a key gives.
    double lowest() const;
    // A touch at `value` (clamped to the stars) unless that is `from`; false when nothing was touched.
    bool tapAccessibleValue(double value, double from);
};
