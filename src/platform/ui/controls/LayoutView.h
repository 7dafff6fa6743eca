#pragma once

#include "platform/ui/view/View.h"

#include <functional>

namespace ui {

// A view that hands its layout passes to its owner: the root view of a screen or container
// whose controller places the subviews itself.
class LayoutView : public View {
public:
    explicit LayoutView(std::function<void()> layout, const Rect& frame = {})
        : View(frame), layout_(std::move(layout)) {}
    void layoutSubviews() override {
        if (layout_) layout_();
    }

private:
    std::function<void()> layout_;
};

}  // namespace ui
