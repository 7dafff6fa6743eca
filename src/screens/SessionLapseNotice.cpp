#include "screens/SessionLapseNotice.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "screens/LoginController.h"

void showSessionLapse(ui::Window* window) {
    UserDefaults::standard().set("logged", false);
    ui::Window* target = window ? window : ui::Window::keyWindow();
    // One login screen: an open one stays.
    if (target && !dynamic_cast<LoginController*>(target->rootViewController())) {
        if (auto login = ui::Storyboard::named("Main").instantiateViewController("login"))
            target->setRootViewController(std::move(login));
    }
    ui::AlertView::make()->showInfo(kSessionLapseTitle, kSessionLapseMessage, "De acuerdo");
}
