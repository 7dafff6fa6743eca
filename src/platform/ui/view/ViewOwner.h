#pragma once

#include "platform/ui/core/Geometry.h"

#include <vector>

namespace ui {

class View;
class ViewController;
struct AccessibleInfo;

// The screen that owns a root view, as the view sees it (ViewController is the one): told
// around each layout of its root view and of a press on it that no subview took, and asked
// how its root view reads to a screen reader.
class ViewOwner {
public:
    // The screen itself.
    virtual ViewController* ownerController() = 0;
    // The root view, when it is loaded.
    virtual View* ownedRootView() const = 0;
    // Around every layout pass of the root view (a size change, setNeedsLayout).
    virtual void viewWillLayoutSubviews() = 0;
    virtual void viewDidLayoutSubviews() = 0;
    // A press on the root view that none of its subviews took, at these points of the root view.
    virtual void touchesBegan(const std::vector<Point>& touches) = 0;
    // What the root view is for a screen reader: the screen named by its title.
    virtual void describeRootView(AccessibleInfo& info) = 0;

protected:
    ~ViewOwner() = default;
};

}  // namespace ui
