#include "screens/AudioLanguageSheet.h"

#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "playback/MediaManager.h"
#include "support/FirstVisualEffectView.h"

#include <QPointer>

std::unique_ptr<ui::AlertController> makeAudioLanguageSheet(MediaManager& screen, OneClickAction action) {
    auto sheet = std::make_unique<ui::AlertController>("Audio", "", ui::AlertController::Style::actionSheet);
    QPointer<MediaManager> target(&screen);
    for (const char* label : {"VOSE", "LATINO", "CASTELLANO", kAllLinksChoice}) {
        sheet->addAction({label, ui::AlertActionStyle::defaultStyle, [target, action](const ui::AlertAction& chosen) {
                              if (!target) return;
                              if (action == OneClickAction::download)
                                  target->oneClickDownload(chosen.title);
                              else
                                  target->oneClickPlay(chosen.title);
                          }});
    }
    // A pressed button already closes the sheet: "Cancelar" has nothing more to do.
    sheet->addAction({"Cancelar", ui::AlertActionStyle::destructive, {}});
    // By keyboard the first language is marked as the sheet opens, as an alert's answer is:
    // Return chooses it, the arrows move the mark.
    sheet->setPreferredAction("VOSE");
    sheet->setPopoverSourceView(screen.view());
    return sheet;
}

void showAudioLanguageSheet(MediaManager& screen, OneClickAction action) {
    ui::ViewController* shown = screen.present(makeAudioLanguageSheet(screen, action), true);
    if (!shown) return;  // a screen is already up: this sheet was not shown
    if (auto* blur = firstVisualEffectView(*shown->view())) blur->setEffect(ui::BlurStyle::dark);
}
