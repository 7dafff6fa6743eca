#include "screens/CatalogueScenes.h"

#include "model/Media.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Theme.h"
#include "playback/MediaManager.h"
#include "screens/MediaBaseViewController.h"

namespace {

// Stands for the title details until that screen is part of the app.
class DetailsPlaceholder : public MediaManager {
public:
    void loadView() override {
        auto root = std::make_unique<ui::View>();
        root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
        auto name = std::make_unique<ui::Label>(ui::Rect(16, 24, 343, 60));
        name->setTextColor(ui::theme::color(ui::theme::primaryText));
        name->setFont(ui::theme::font(ui::theme::listSectionTitle));
        name->setNumberOfLines(2);
        name->setText(finalMedia ? finalMedia->title() : std::string());
        root->addSubview(std::move(name));
        setView(std::move(root));
    }
};

}  // namespace

void registerCatalogueScenes() {
    ui::Storyboard& board = ui::Storyboard::named("Main");
    board.registerScene("Catalogo", [] { return std::make_unique<MediaBaseViewController>(); });
    if (!board.hasScene("DetailsViewController"))
        board.registerScene("DetailsViewController", [] { return std::make_unique<DetailsPlaceholder>(); });
    board.registerSegue("Catalogo", "toDetail", "DetailsViewController", ui::SegueKind::show);
}
