#pragma once

#include "platform/ui/controllers/ViewController.h"

// The registration screen (scene "registro"): where to create an account, and the way back to
// the login screen.
class RegistroController : public ui::ViewController {
    Q_OBJECT
public:
    void loadView() override;

    void rightSwipe();
    void leftSwipe();
    // Back to the login screen that opened this one (a new one only when none did).
    void GoToLogin();
    // Escape and back go back to the sign-in, as the screen's button does.
    bool performKeyCommand(ui::KeyCommand command) override;
};
