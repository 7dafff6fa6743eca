#pragma once

#include "platform/ui/Control.h"

#include <functional>

// A row of stars that shows a rating (fractions fill part of a star) and reports the rating a
// touch gives: the whole number of stars up to the touched one, never less than the smallest
// touch rating.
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
    // Whether a touch changes the shown rating and reports it.
    bool updateOnTouch() const { return updateOnTouch_; }
    void setUpdateOnTouch(bool update) { updateOnTouch_ = update; }

    // Called with the touched rating when a touch ends on the stars.
    std::function<void(double)> didFinishTouching;

    // The rating a touch at x (in the view's coordinates) gives.
    double ratingAt(double x) const;

    ui::Size sizeThatFits(ui::Size size) const override;

protected:
    void draw(QPainter& painter) override;
    void tapped(ui::Point location) override;

private:
    int stars_ = 5;
    double rating_ = 0;
    double minTouch_ = 1;
    bool updateOnTouch_ = true;
};
