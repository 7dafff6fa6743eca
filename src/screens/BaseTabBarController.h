#pragma once

#include "platform/ui/TabBarController.h"

#include <string>
#include <vector>

// The main tab bar (scene "MainView"). Tab indexes the screens rely on: 0 the user's series
// lists, 1 the user's film lists, 2 the catalogue (for the guest the first two go, and the
// catalogue becomes tab 0).
class BaseTabBarController : public ui::TabBarController {
    Q_OBJECT
};

// One tab: the scene of storyboard "Main" it shows (inside a navigation stack) and its title.
struct MainTab {
    std::string scene;
    std::string title;
};

// The tabs of the main view, in order.
const std::vector<MainTab>& mainTabs();

// A new main tab bar with a navigation stack per tab. A tab whose scene is not registered
// shows an empty screen with the tab's title.
std::unique_ptr<BaseTabBarController> makeMainView();
