#pragma once

#include "platform/ui/ViewController.h"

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
};
