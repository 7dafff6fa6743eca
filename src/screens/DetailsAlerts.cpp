/*
 * Builds the details screen's four alerts through one helper. The helper makes an alert view at
 * once but shows it from a block queued on the main queue, so it appears only after the current
 * work ends. Each public function picks only the kind, the texts and the button.
 */
#include "screens/DetailsAlerts.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/controllers/AlertView.h"

namespace details {

namespace {

enum class Kind { success, error };

// The strings are moved into the block so they outlive this call. The kind then chooses between
// the success and the error look.
void show(Kind kind, std::string title, std::string message, std::string button) {
    auto alert = ui::AlertView::make();
    dispatch::main().async([alert, kind, title = std::move(title), message = std::move(message),
                            button = std::move(button)] {
        if (kind == Kind::success)
            alert->showSuccess(title, message, button);
        else
            alert->showError(title, message, button);
    });
}

}  // namespace

void showGuestVoteAlert() {
    show(Kind::error, "\u00a1Uy!", "\u00a1Has iniciado sesi\u00f3n como invitado, debes estar registrado para votar!",
         "Vale");
}

// The value is printed as a plain integer, so a vote of 7 reads "... con un 7".
void showVoteAcceptedAlert(long value) {
    show(Kind::success, "\u00a1Hecho!", "Has votado el contenido con un " + std::to_string(value), "Vale");
}

void showVoteFailedAlert() {
    show(Kind::error, "\u00a1Uy!", "Algo mal ocurri\u00f3... Int\u00e9ntalo de nuevo", "Vale");
}

void showGuestMarkAlert() {
    show(Kind::error, "\u00a1Ey!",
         "Est\u00e1s en modo invitado, para usar esta funcionalidad \u00a1debes crearte una cuenta!", "Entendido");
}

}  // namespace details
