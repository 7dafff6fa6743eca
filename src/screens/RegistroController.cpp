/*
 * Builds the registration screen in code: a title, a text saying accounts are made on the web, and
 * a button back to sign-in. The button and any key command lead to GoToLogin. GoToLogin dismisses
 * this screen when a LoginController presented it, and otherwise presents a new login scene from
 * the storyboard. Left and right swipes are recognized but only log.
 */
#include "screens/RegistroController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/view/GestureRecognizer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/core/Theme.h"
#include "screens/LoginController.h"

void RegistroController::loadView() {
    const ui::Rect screen = ui::mainScreenBounds();
    auto root = std::make_unique<ui::View>(screen);
    root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    // Leaves a 24-point margin on each side; on a 375-wide screen the labels are 327 wide.
    const double width = screen.width() - 48;

    auto title = std::make_unique<ui::Label>(ui::Rect(24, 80, width, 40));
    title->setText("Crea tu cuenta");
    title->setFont(ui::boldSystemFont(28));
    title->setTextColor(ui::theme::color(ui::theme::accent));
    title->setAutoresizingMask(ui::autoresizing::flexibleWidth);
    root->addSubview(std::move(title));

    auto text = std::make_unique<ui::Label>(ui::Rect(24, 136, width, 150));
    text->setText("Las cuentas se crean en la web de Trevanto. Regístrate allí con tu correo electrónico y "
                  "vuelve para iniciar sesión con él.\n\nMientras tanto puedes entrar en modo invitado: solo "
                  "necesitas responder al captcha.");
    text->setNumberOfLines(0);
    text->setFont(ui::systemFont(16));
    text->setTextColor(ui::theme::color(ui::theme::primaryText));
    text->setAutoresizingMask(ui::autoresizing::flexibleWidth);
    root->addSubview(std::move(text));

    // Centred horizontally: on a 375-wide screen x is (375 - 240) / 2 = 67.5. The flexible side
    // margins keep it centred when the width changes.
    auto back = std::make_unique<ui::Button>(ui::Rect((screen.width() - 240) / 2, 320, 240, 46));
    back->setTitle("Volver a iniciar sesión");
    back->setTitleColor(ui::theme::color(ui::theme::white));
    back->setTitleFont(ui::boldSystemFont(17));
    back->setBackgroundColor(ui::theme::color(ui::theme::accent));
    // A radius of half the 46-point height rounds both ends fully.
    back->layer().setCornerRadius(23);
    back->setAutoresizingMask(ui::autoresizing::flexibleLeftMargin | ui::autoresizing::flexibleRightMargin);
    back->addTarget([this](ui::Control&) { GoToLogin(); }, ui::ControlEvent::touchUpInside);
    root->addSubview(std::move(back));
    root->addGestureRecognizer(
        std::make_unique<ui::SwipeGestureRecognizer>(ui::SwipeDirection::right, [this](auto&) { rightSwipe(); }));
    root->addGestureRecognizer(
        std::make_unique<ui::SwipeGestureRecognizer>(ui::SwipeDirection::left, [this](auto&) { leftSwipe(); }));
    setView(std::move(root));
}

void RegistroController::rightSwipe() { console::debug("Gesture executed"); }

void RegistroController::leftSwipe() { console::debug("Gesture executed"); }

void RegistroController::GoToLogin() {
    // Dismissing returns to the login screen that is already there instead of stacking a new one
    // on top.
    if (dynamic_cast<LoginController*>(presentingViewController())) {
        dismiss(true);
        return;
    }
    // Falls back to the storyboard named "Main" when this controller has no storyboard of its own.
    ui::Storyboard* board = storyboard() ? storyboard() : &ui::Storyboard::named("Main");
    if (auto login = board->instantiate<LoginController>("login")) present(std::move(login), true);
}

bool RegistroController::performKeyCommand(ui::KeyCommand) {
    // While a dismissal is under way the command is refused, so a repeated key does not start a
    // second navigation.
    if (isBeingDismissed()) return false;
    GoToLogin();
    return true;
}
