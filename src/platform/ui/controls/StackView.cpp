/*
 * Places the arranged subviews one after another along the axis, each spanning the full cross
 * extent. arranged_ holds guarded pointers, so a destroyed view drops out of arrangedSubviews.
 * Setters lay out at once, while arranging a view or a change in its visibility only marks the
 * layout as needed.
 */
#include "platform/ui/controls/StackView.h"

#include <algorithm>

namespace ui {

StackView::StackView(const Rect& frame, Axis axis) : View(frame), axis_(axis) {}

void StackView::setAxis(Axis axis) {
    axis_ = axis;
    layoutSubviews();
}

void StackView::setSpacing(double spacing) {
    spacing_ = spacing;
    layoutSubviews();
}

void StackView::setDistribution(Distribution distribution) {
    distribution_ = distribution;
    layoutSubviews();
}

std::vector<View*> StackView::arrangedSubviews() const {
    std::vector<View*> list;
    for (const auto& v : arranged_)
        if (v) list.push_back(v);
    return list;
}

void StackView::arrangeSubview(View* view) {
    // Only views that are already children of this stack can be arranged.
    if (!view || view->parentWidget() != this) return;
    arranged_.emplace_back(view);
    setNeedsLayout();
}

void StackView::removeArrangedSubview(View* view) {
    arranged_.erase(std::remove(arranged_.begin(), arranged_.end(), QPointer<View>(view)), arranged_.end());
    layoutSubviews();
}

std::vector<View*> StackView::takeArrangedSubviews() {
    std::vector<View*> taken = arrangedSubviews();
    arranged_.clear();
    return taken;
}

void StackView::subviewVisibilityChanged(View*) { setNeedsLayout(); }

void StackView::layoutSubviews() {
    std::vector<View*> shown;
    for (View* v : arrangedSubviews())
        if (!v->isHidden()) shown.push_back(v);
    // With no visible arranged views, frames are left untouched.
    if (shown.empty()) return;
    const Rect b = bounds();
    const bool vertical = axis_ == Axis::vertical;
    const double total = vertical ? b.height() : b.width();
    const double gaps = spacing_ * static_cast<double>(shown.size() - 1);
    // A height of 300 with 3 views and spacing 10 gives each view (300 - 20) / 3 ≈ 93.3.
    const double equal = std::max(0.0, (total - gaps) / static_cast<double>(shown.size()));
    double position = 0;
    for (View* v : shown) {
        // Without fillEqually, each view keeps its own length along the axis and is only moved.
        double length = vertical ? v->frame().height() : v->frame().width();
        if (distribution_ == Distribution::fillEqually) length = equal;
        v->setFrame(vertical ? Rect(0, position, b.width(), length) : Rect(position, 0, length, b.height()));
        position += length + spacing_;
    }
}

}  // namespace ui
