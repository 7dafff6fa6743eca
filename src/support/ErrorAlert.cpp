#include "support/ErrorAlert.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Font.h"

namespace {

ui::AlertViewAppearance errorAppearance() {
    ui::AlertViewAppearance a;
    a.shadowOpacity = 0.7;
    a.circleTopPosition = 0;
    a.circleBackgroundTopPosition = 6;
    a.circleHeight = 56;
    a.circleIconHeight = 20;
    a.titleTop = 30;
    a.titleHeight = 25;
    a.windowWidth = 240;
    a.windowHeight = 178;
    a.textHeight = 90;
    a.textFieldHeight = 45;
    a.textViewHeight = 80;
    a.buttonHeight = 45;
    a.titleFont = ui::systemFont(20);
    a.titleMinimumScaleFactor = 1;
    a.textFont = ui::systemFont(14);
    a.buttonFont = ui::boldSystemFont(14);
    a.showCloseButton = false;
    a.showCircularIcon = true;
    a.shouldAutoDismiss = true;
    a.contentViewCornerRadius = 5;
    a.fieldCornerRadius = 3;
    a.buttonCornerRadius = 3;
    a.hideWhenBackgroundViewIsTapped = false;
    a.circleBackgroundColor = Qt::white;
    a.contentViewColor = QColor(0xFF, 0xFF, 0xFF);
    a.contentViewBorderColor = QColor(0xCC, 0xCC, 0xCC);
    a.titleColor = QColor(0x4D, 0x4D, 0x4D);
    a.dynamicAnimatorActive = false;
    a.disableTapGesture = false;
    a.buttonsLayout = ui::AlertButtonsLayout::vertical;
    a.activityIndicatorStyle = 1;
    return a;
}

}  // namespace

void showErrorAlert(std::optional<std::string> message) {
    std::string text = message ? std::move(*message) : std::string(kDefaultErrorMessage);
    dispatch::main().async([text = std::move(text)] {
        auto alert = ui::AlertView::make(errorAppearance());
        std::weak_ptr<ui::AlertView> weak = alert;
        alert->addButton("De acuerdo!", [weak] {
            if (auto self = weak.lock()) self->hideView();
        });
        alert->showError("Error", text);
    });
}
