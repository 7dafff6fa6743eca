#include "screens/BaseTabBarController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Theme.h"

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
