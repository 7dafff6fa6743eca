#include "screens/BaseTabBarController.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/core/Theme.h"
#include "site/PageDefinition.h"
#include "site/SiteReach.h"
#include "site/SiteRequest.h"

const std::vector<MainTab>& mainTabs() {
    static const std::vector<MainTab> tabs = {
        {"SeriesList", "Series"},      {"PelisList", "Pelis"}, {"Catalogo", "Catálogo"},
        {"Calendario", "Calendario"}, {"MiCuenta", "Cuenta"},
    };
    return tabs;
}

namespace {

// Stands for a tab whose screen is not part of the app yet.
class EmptyTabScreen : public ui::ViewController {
public:
    explicit EmptyTabScreen(const std::string& title) { setTitle(title); }
    void loadView() override {
        auto root = std::make_unique<ui::View>();
        root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
        setView(std::move(root));
    }
};

}  // namespace

BaseTabBarController::BaseTabBarController() {
    probe_ = new QTimer(this);
    probe_->setInterval(kReachProbeInterval);
    connect(probe_, &QTimer::timeout, this, [this] {
        // One probe at a time: a site that takes connections and never answers would otherwise
        // fill every connection to it, and the user's own requests would wait behind probes.
        if (probing_) return;
        probing_ = true;
        QPointer<BaseTabBarController> self(this);
        // Any answer notes the site's reach; the page itself is not read.
        site::getPage(PageDefinition::shared().baseURL, [self](const net::HttpResponse&) {
            if (self) self->probing_ = false;
        });
    });
    reachObserver_ = NotificationCenter::defaultCenter().addObserver(site::kSiteReachChangedNotification,
                                                                      [this](const std::any&) { reachChanged(); });
    reachChanged();
}

BaseTabBarController::~BaseTabBarController() { NotificationCenter::defaultCenter().removeObserver(reachObserver_); }

void BaseTabBarController::reachChanged() {
    const bool out = site::siteOutOfReach();
    setNote(out ? site::kStoredCopyNote : "");
    if (out && !probe_->isActive()) probe_->start();
    if (!out) probe_->stop();
}

std::unique_ptr<BaseTabBarController> makeMainView() {
    auto tabBar = std::make_unique<BaseTabBarController>();
    ui::Storyboard& board = ui::Storyboard::named("Main");
    std::vector<std::unique_ptr<ui::ViewController>> tabs;
    for (const MainTab& tab : mainTabs()) {
        std::unique_ptr<ui::ViewController> screen =
            board.hasScene(tab.scene) ? board.instantiateViewController(tab.scene) : nullptr;
        if (!screen) screen = std::make_unique<EmptyTabScreen>(tab.title);
        if (screen->title().empty()) screen->setTitle(tab.title);
        auto stack = std::make_unique<ui::NavigationController>(std::move(screen));
        stack->tabBarItem().title = tab.title;
        tabs.push_back(std::move(stack));
    }
    tabBar->setViewControllers(std::move(tabs));
    return tabBar;
}
