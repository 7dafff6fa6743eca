#pragma once
// What several of the tour's steps do: find the alert on top, press its buttons, reach the main
// tab bar and bring a tab's screen forward.

#include "Tour.h"

#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"

#include <memory>
#include <string>

class BaseTabBarController;

namespace tour {

std::shared_ptr<ui::AlertView> topAlert();
// Presses the button of the alert on top and lets it fade out; false (tour failed) without one.
bool pressAlertButton(Tour& tour, const std::string& title);
// The main tab bar, inside its Cast container; null before signing in.
BaseTabBarController* mainView(Tour& tour);
// The navigation stack of the tab at `index`; null past the last tab or for a bare screen.
ui::NavigationController* tabStack(Tour& tour, int index);
// Selects the tab at `index` and returns the screen on top of its navigation stack.
ui::ViewController* selectTab(Tour& tour, int index);

// Selects the first tab whose navigation stack has a T at its root and returns it; null (tour
// failed) when no tab has one.
template <class T>
T* selectTab(Tour& tour) {
    for (int index = 0;; ++index) {
        auto* stack = tabStack(tour, index);
        if (!stack) break;
        const auto screens = stack->viewControllers();
        if (auto* screen = screens.empty() ? nullptr : dynamic_cast<T*>(screens.front())) {
            selectTab(tour, index);
            return screen;
        }
    }
    tour.fail("no tab shows the wanted screen");
    return nullptr;
}

}  // namespace tour
