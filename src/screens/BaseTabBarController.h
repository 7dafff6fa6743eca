#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controllers/TabBarController.h"

#include <QPointer>
#include <QTimer>

#include <chrono>

#include <string>
#include <vector>

// The main tab bar (scene "MainView"). Tab indexes the screens rely on: 0 the user's series
// lists, 1 the user's film lists, 2 the catalogue (for the guest the first two go, and the
// catalogue becomes tab 0).
//
// While the site is out of reach (site/SiteReach.h) a band above the bar says that what shows
// is the stored copy (site::kStoredCopyNote), and the site's home page is asked now and then;
// the band goes as soon as the site answers again, to that or to any other request.
class BaseTabBarController : public ui::TabBarController {
    Q_OBJECT
public:
    BaseTabBarController();
    ~BaseTabBarController() override;

    // How often the site is asked while it is out of reach.
    static constexpr std::chrono::seconds kReachProbeInterval{10};

private:
    void reachChanged();

    NotificationCenter::Token reachObserver_ = 0;
    QPointer<QTimer> probe_;
    bool probing_ = false;  // a probe has not been answered yet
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
