#include "screens/SessionLapseNotice.h"

#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "screens/LoginController.h"

#include <string>

namespace {

// The e-mail of the account whose session lapsed; none for the shared guest account, which
// signs in by its own button.
std::string lapsedAccountEmail() {
    const auto user = UserDefaults::standard().string("user");
    if (!user || *user == settings::guestUser.value()) return {};
    return *user;
}

}  // namespace

void showSessionLapse(ui::Window* window) {
    UserDefaults::standard().set("logged", false);
    ui::Window* target = window ? window : ui::Window::keyWindow();
    // One login screen: an open one stays.
    if (target && !dynamic_cast<LoginController*>(target->rootViewController())) {
        if (auto login = ui::Storyboard::named("Main").instantiateViewController("login"))
            target->setRootViewController(std::move(login));
    }
    // Before the alert: it hands the keyboard back to the password field when it closes.
    if (auto* login = target ? dynamic_cast<LoginController*>(target->rootViewController()) : nullptr)
        login->offerLapsedAccount(lapsedAccountEmail());
    ui::AlertView::make()->showInfo(kSessionLapseTitle, kSessionLapseMessage, "De acuerdo");
}
