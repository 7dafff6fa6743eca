#include "support/ErrorAlert.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/controllers/AlertView.h"

namespace {

// The kit's own look, with the close button turned off: the alert has its own button.
ui::AlertViewAppearance errorAppearance() {
    ui::AlertViewAppearance a;
    a.showCloseButton = false;
    return a;
}

}  // namespace

void showErrorAlert(std::optional<std::string> message) {
    std::string text = message ? std::move(*message) : std::string(kDefaultErrorMessage);
    dispatch::main().async([text = std::move(text)] {
        auto alert = ui::AlertView::make(errorAppearance());
        std::weak_ptr<ui::AlertView> weak = alert;
        alert->addButton("\u00a1De acuerdo!", [weak] {
            if (auto self = weak.lock()) self->hideView();
        });
        alert->setCancelButton("\u00a1De acuerdo!");  // Escape closes it too
        alert->showError("Error", text);
    });
}
