/*
 * Gives several tour steps shared ways to reach the alert on top and the main tab bar. topAlert
 * takes the last of the visible alerts, and pressAlertButton presses a titled button on it and
 * settles. mainView, tabStack and selectTab reach the tab bar through the Cast container and index
 * its viewControllers, returning null for no window, a negative index or one past the last tab.
 */
#include "TourHelpers.h"

#include "screens/BaseTabBarController.h"
#include "screens/CastShell.h"

namespace tour {

std::shared_ptr<ui::AlertView> topAlert() {
    auto alerts = ui::AlertView::visibleAlerts();
    // The last visible alert is taken as the one on top; with none, null.
    return alerts.empty() ? nullptr : alerts.back();
}

bool pressAlertButton(Tour& tour, const std::string& title) {
    auto alert = topAlert();
    // The reason is recorded through tour.fail, so the step's false carries it.
    if (!alert || !alert->pressButton(title)) return tour.fail("no alert button \"" + title + "\"");
    tour.settle(std::chrono::milliseconds(300));
    return true;
}

BaseTabBarController* mainView(Tour& tour) {
    // castshell::unwrapped takes off the Cast container before the cast.
    return tour.window() ? dynamic_cast<BaseTabBarController*>(castshell::unwrapped(tour.window()->rootViewController()))
                         : nullptr;
}

ui::NavigationController* tabStack(Tour& tour, int index) {
    auto* tabs = mainView(tour);
    if (!tabs || index < 0) return nullptr;
    const auto screens = tabs->viewControllers();
    if (static_cast<std::size_t>(index) >= screens.size()) return nullptr;
    return dynamic_cast<ui::NavigationController*>(screens[static_cast<std::size_t>(index)]);
}

ui::ViewController* selectTab(Tour& tour, int index) {
    auto* tabs = mainView(tour);
    if (!tabs) return nullptr;
    const auto screens = tabs->viewControllers();
    if (index < 0 || static_cast<std::size_t>(index) >= screens.size()) return nullptr;
    tabs->setSelectedIndex(index);
    auto* stack = dynamic_cast<ui::NavigationController*>(screens[static_cast<std::size_t>(index)]);
    // A tab that is a bare screen, not a navigation stack, returns that screen.
    return stack ? stack->topViewController() : screens[static_cast<std::size_t>(index)];
}

}  // namespace tour
