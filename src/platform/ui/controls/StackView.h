#pragma once

#include "platform/ui/view/View.h"

#include <memory>
#include <vector>

namespace ui {

// Lays its arranged subviews out in a row or a column; hidden ones take no space, so hiding
// a view closes its gap.
class StackView : public View {
    Q_OBJECT
public:
    enum class Axis { horizontal, vertical };
    enum class Distribution { fill, fillEqually };

    explicit StackView(const Rect& frame = {}, Axis axis = Axis::vertical);

    Axis axis() const { return axis_; }
    void setAxis(Axis axis);
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    Distribution distribution() const { return distribution_; }
    void setDistribution(Distribution distribution);

    template <class T>
    T* addArrangedSubview(std::unique_ptr<T> view) {
        T* raw = addSubview(std::move(view));
        arranged_.emplace_back(raw);
        setNeedsLayout();
        return raw;
    }
    std::vector<View*> arrangedSubviews() const;
    // Arranges `view`, already one of this view's subviews, after the others.
    void arrangeSubview(View* view);
    // Leaves the arrangement but stays a subview.
    void removeArrangedSubview(View* view);
    // Every arranged subview leaves the arrangement at once, in their order (they stay subviews).
    std::vector<View*> takeArrangedSubviews();

    void layoutSubviews() override;
    void subviewVisibilityChanged(View* subview) override;

private:
    Axis axis_;
    double spacing_ = 0;
    Distribution distribution_ = Distribution::fill;
    std::vector<QPointer<View>> arranged_;
};

}  // namespace ui
