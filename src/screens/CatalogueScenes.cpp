#include "screens/CatalogueScenes.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/TabBarController.h"
#include "screens/MediaBaseViewController.h"
#include "screens/SeriesViewController.h"

void registerCatalogueScenes() {
    ui::Storyboard& board = ui::Storyboard::named("Main");
    board.registerScene("Catalogo", [] { return std::make_unique<MediaBaseViewController>(); });
    for (const char* lists : {"SeriesList", "PelisList"}) {
        board.registerScene(lists, [] { return std::make_unique<SeriesViewController>(); });
        board.registerSegue(lists, "toDetail", "DetailsViewController", ui::SegueKind::show);
        // The guest has no lists: inside the tab bar the catalogue's own tab takes over once
        // the lists' tabs have left it, so the new catalogue screen is only shown when the
        // lists stand alone.
        board.registerSegue(lists, "MediaList", "Catalogo",
                            [](ui::ViewController& source, std::unique_ptr<ui::ViewController> catalogue) {
                                if (source.tabBarController()) return;
                                if (ui::NavigationController* stack = source.navigationController())
                                    stack->pushViewController(std::move(catalogue), true);
                                else source.present(std::move(catalogue), true);
                            });
    }
    board.registerSegue("Catalogo", "toDetail", "DetailsViewController", ui::SegueKind::show);
}
