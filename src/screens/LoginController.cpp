/*
 * Builds and runs the sign-in screen. loadView makes the form's views with tags, and layoutForm
 * places them by tag from a fixed table whenever the root lays out, lifted by the keyboard
 * constraint. On each appearance checkSession fetches the login page under a load wait, and
 * didLoadLoginPage sorts the answer into going straight to the main view, showing the captcha,
 * offering a retry or showing an error. Signing in, by account or as the guest, goes through
 * submitLogin, which blocks a second run, ties the login to a wait on the button and hands the
 * result to didLogin, which either fetches the page again or animates and routes on.
 */
#include "screens/LoginController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/view/GestureRecognizer.h"
#include "platform/ui/core/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/controllers/Window.h"
#include "screens/CastShell.h"
#include "screens/LoginKeyboard.h"
#include "screens/ServerNotice.h"
#include "site/Scrapper.h"
#include "support/ErrorAlert.h"
#include "site/SignIn.h"
#include "support/LoadWait.h"
#include "support/LoadingOverlay.h"

#include <functional>

namespace {

constexpr const char* kLoginTitle = "Iniciar Sesión";
constexpr const char* kGuestHint =
    "Para usar el modo invitado tan solo debes rellenar el campo \"Captcha\" y hacer click en \"Modo invitado\"";

// The login screen's root: lays the form out on its width, lifted by the keyboard constraint,
// in a scroll view that scrolls it when the window is shorter than the form.
class LoginView : public ui::View {
public:
    // Set in loadView to run layoutForm; while it is empty, layout does nothing.
    std::function<void()> onLayout;
    void layoutSubviews() override {
        if (onLayout) onLayout();
    }
};

// Views of the form, by tag, for the layout.
enum Tag { titleTag = 1, subtitleTag, userTag, passwordTag, captchaImageTag, captchaTag, loginTag, guestTag, registerTag, formTag };

// The form's height: its last view ends at 548, with a margin below it. A shorter window
// scrolls the form.
constexpr double kFormHeight = 564;

// A plain text button in bold 15 point, used for the guest and registration links.
std::unique_ptr<ui::Button> linkButton(const std::string& title, const QColor& color) {
    auto button = std::make_unique<ui::Button>();
    button->setTitle(title);
    button->setTitleColor(color);
    button->setTitleFont(ui::boldSystemFont(15));
    return button;
}

}  // namespace

LoginController::LoginController() = default;

// The keyboard observer is only registered in viewDidLoad, so a screen whose view never loaded has
// no observer to remove.
LoginController::~LoginController() {
    if (keyboardObserver_) NotificationCenter::defaultCenter().removeObserver(keyboardObserver_);
}

void LoginController::loadView() {
    auto root = std::make_unique<LoginView>();
    root->setFrame(ui::mainScreenBounds());
    root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    // Root layout goes through layoutForm, so the form follows changes of width and of the
    // keyboard.
    root->onLayout = [this] { layoutForm(); };
    auto scroller = std::make_unique<ui::ScrollView>();
    scroller->setTag(formTag);
    // Every view of the form is added to the scroll view, not to the root.
    ui::View* form = root->addSubview(std::move(scroller));

    auto title = std::make_unique<ui::Label>();
    title->setTag(titleTag);
    title->setText("Trevanto");
    title->setFont(ui::boldSystemFont(36));
    title->setTextColor(ui::theme::color(ui::theme::accent));
    title->setTextAlignment(ui::TextAlignment::center);
    form->addSubview(std::move(title));

    auto subtitle = std::make_unique<ui::Label>();
    subtitle->setTag(subtitleTag);
    subtitle->setText("Pelis y series");
    subtitle->setFont(ui::systemFont(15));
    subtitle->setTextColor(ui::theme::color(ui::theme::secondaryText));
    subtitle->setTextAlignment(ui::TextAlignment::center);
    form->addSubview(std::move(subtitle));

    auto userField = makeLoginTextField("Correo electrónico", false);
    userField->setTag(userTag);
    user = form->addSubview(std::move(userField));
    auto passwordField = makeLoginTextField("Contraseña", true);
    passwordField->setTag(passwordTag);
    password = form->addSubview(std::move(passwordField));

    auto image = std::make_unique<ui::ImageView>();
    image->setTag(captchaImageTag);
    // A screen reader says what the picture is, and that its letters cannot be read to the user.
    image->setAccessibilityLabel("Captcha: imagen con el texto que hay que escribir, no se puede leer en voz alta");
    image->setContentMode(ui::ContentMode::scaleAspectFit);
    image->setBackgroundColor(ui::theme::color(ui::theme::white));
    image->layer().setCornerRadius(4);
    image->setClipsToBounds(true);
    captchaImage = form->addSubview(std::move(image));

    auto captchaField = makeLoginTextField("Captcha", false);
    captchaField->setTag(captchaTag);
    captcha = form->addSubview(std::move(captchaField));
    // Return moves on to the next field; in the last one it signs in, as the button does.
    user->addTarget([this](ui::Control&) {
        if (password) password->becomeFirstResponder();
    }, ui::ControlEvent::primaryActionTriggered);
    password->addTarget([this](ui::Control&) {
        if (captcha) captcha->becomeFirstResponder();
    }, ui::ControlEvent::primaryActionTriggered);
    captcha->addTarget([this](ui::Control&) { login(); }, ui::ControlEvent::primaryActionTriggered);

    auto button = std::make_unique<ui::SubmitButton>();
    button->setTag(loginTag);
    button->setTitle(kLoginTitle);
    button->setTitleColor(ui::theme::color(ui::theme::white));
    button->setTitleFont(ui::boldSystemFont(17));
    button->setBackgroundColor(ui::theme::color(ui::theme::accent));
    button->layer().setCornerRadius(23);
    button->addTarget([this](ui::Control&) { login(); }, ui::ControlEvent::touchUpInside);
    loginButton = form->addSubview(std::move(button));

    auto guest = linkButton("Modo invitado", ui::theme::color(ui::theme::accent));
    guest->setTag(guestTag);
    guest->addTarget([this](ui::Control&) { GoToInvitado(); }, ui::ControlEvent::touchUpInside);
    form->addSubview(std::move(guest));

    auto registration = linkButton("Crear una cuenta", ui::theme::color(ui::theme::secondaryText));
    registration->setTag(registerTag);
    registration->addTarget([this](ui::Control&) { GoToRegister(); }, ui::ControlEvent::touchUpInside);
    form->addSubview(std::move(registration));

    root->addGestureRecognizer(
        std::make_unique<ui::SwipeGestureRecognizer>(ui::SwipeDirection::right, [this](auto&) { swipePerformed(); }));
    root->addGestureRecognizer(
        std::make_unique<ui::SwipeGestureRecognizer>(ui::SwipeDirection::left, [this](auto&) { swipePerformed2(); }));

    // Created here so that keyboardNotification and layoutForm find a constraint once the view
    // exists; it is only a holder for the keyboard lift.
    keyboardHeightLayoutConstraint = std::make_shared<LayoutConstraint>();
    root->setNeedsLayout();
    setView(std::move(root));
}

void LoginController::layoutForm() {
    ui::View* root = viewIfLoaded();
    if (!root) return;
    const double width = root->bounds().width();
    // Every view moves up by the keyboard lift; without a constraint the form sits at rest.
    const double lift = keyboardHeightLayoutConstraint ? keyboardHeightLayoutConstraint->constant : 0;
    if (auto* form = dynamic_cast<ui::ScrollView*>(root->viewWithTag(formTag))) {
        form->setFrame(root->bounds());
        // The content is always 564 points tall, so a window shorter than that scrolls.
        form->setContentSize(ui::Size(width, kFormHeight));
    }
    // The fields are 300 points wide, or the width less 24 points on each side when that is
    // narrower: a 320-point root gives 272.
    const double formWidth = std::min(300.0, width - 48);
    // (tag, top, height, width) of each view in the form, from the top of the screen.
    struct Place {
        int tag;
        double top;
        double height;
        double width;
    };
    // The themed fields are 60 points tall (title above the text, underline below).
    const Place places[] = {{titleTag, 56, 44, formWidth},          {subtitleTag, 102, 22, formWidth},
                            {userTag, 136, 60, formWidth},          {passwordTag, 200, 60, formWidth},
                            {captchaImageTag, 276, 50, 150},        {captchaTag, 330, 60, formWidth},
                            {loginTag, 410, 46, 240},               {guestTag, 470, 36, formWidth},
                            {registerTag, 512, 36, formWidth}};
    for (const Place& place : places) {
        ui::View* view = root->viewWithTag(place.tag);
        if (!view) continue;
        // The submit button keeps its own frame while it animates.
        if (place.tag == loginTag && loginButton && loginButton->phase() != ui::SubmitButton::Phase::normal) continue;
        // Each view is centred across the root: the 240-point button on a 400-point root starts at
        // x 80.
        view->setFrame(ui::Rect((width - place.width) / 2, place.top - lift, place.width, place.height));
    }
}

void LoginController::viewDidLoad() {
    // The server notice is checked once per load, before the keyboard observer is registered.
    checkServerNotice();
    QPointer<LoginController> self(this);
    keyboardObserver_ = NotificationCenter::defaultCenter().addObserver(
        ui::keyboardWillChangeFrameNotification, [self](const std::any& object) {
            // A notification without a readable frame change is ignored; a missing duration or
            // curve counts as zero.
            const auto change = ui::keyboardFrameChange(object);
            if (!self || !change) return;
            self->keyboardNotification(change->endFrame, change->animationDuration.value_or(0),
                                       static_cast<unsigned>(change->animationCurve.value_or(0)));
        });
}

// The session is checked every time the screen appears, not just once.
void LoginController::viewDidAppear(bool) { checkSession(); }

void LoginController::checkSession() {
    QPointer<LoginController> self(this);
    // A wait still open from an earlier check is ended before the new one, so repeated appearances
    // do not stack waits.
    if (sessionWait_) sessionWait_->end();
    sessionWait_ = showLoadWait(*this, {}, sessionCheckFailure());
    Scrapper::shared().checkSession([self](std::optional<std::string> message, std::optional<QImage> image, bool logged) {
        if (self) self->didLoadLoginPage(std::move(message), std::move(image), logged);
    });
}

// The retry calls checkSession again, which ends and replaces the wait.
LoadFailure LoginController::sessionCheckFailure() {
    QPointer<LoginController> self(this);
    return {[] { return loadFailedMessage("la p\u00e1gina de inicio de sesi\u00f3n"); }, [self] {
                if (self) self->checkSession();
            }, {}};
}

void LoginController::didLoadLoginPage(std::optional<std::string> message, std::optional<QImage> image, bool logged) {
    // Each answer ends the wait it came for.
    const bool waited = sessionWait_ != nullptr;
    const bool left = sessionWait_ && sessionWait_->left();
    if (sessionWait_) sessionWait_->end();
    sessionWait_.reset();
    hideLoadingOverlay(view());
    // A wait the user left still gets the captcha picture, so the form can be used on return, but
    // nothing else happens.
    if (left) {
        if (image && captchaImage) captchaImage->setImage(*image);
        return;
    }
    // A session that is already signed in skips the form.
    if (logged) {
        showMainView();
        return;
    }
    // A captcha with no message is the usual answer; the picture is set on a later turn of the
    // main queue.
    if (!message && image) {
        QPointer<LoginController> self(this);
        dispatch::main().async([self, image = *image] {
            if (self && self->captchaImage) self->captchaImage->setImage(image);
        });
        return;
    }
    if (!image && (!message || *message == signin::failureMessage)) {
        // The site did not answer the check: the form cannot be used without its captcha. After
        // a failed login, whose alert is up already, nothing more is said.
        if (!waited) return;
        QPointer<LoginController> self(this);
        dispatch::main().async([self] {
            if (self) offerRetry(*self, self->sessionCheckFailure());
        });
        return;
    }
    // Reached with a message that is not the failure message, or with any message that came with a
    // picture.
    showErrorAlert(message);
}

void LoginController::login() {
    const std::string userText = user ? user->text() : std::string();
    const std::string passwordText = password ? password->text() : std::string();
    const std::string captchaText = captcha ? captcha->text() : std::string();
    // An empty field makes the tap do nothing, without an alert.
    if (userText.empty() || passwordText.empty() || captchaText.empty()) return;
    submitLogin(userText, passwordText, captchaText);
}

void LoginController::submitLogin(const std::string& userText, const std::string& passwordText,
                                  const std::string& captchaText) {
    // One login at a time: a second tap while one runs does nothing.
    if (loginRunning_) return;
    loginRunning_ = true;
    QPointer<LoginController> self(this);
    // The turning button is the login's wait: Escape or back leave it, and a login left signs
    // nobody in when its answer comes.
    auto wait = std::make_shared<ui::Wait>([self] {
        if (self) self->loginEnded();
    });
    // The button is attached on a later turn of the main queue, and only if the wait is still open
    // then, so a login that has already ended starts no animation.
    dispatch::main().async([self, wait] {
        if (!self || !self->loginButton || !wait->open()) return;
        ui::attachWait(*self->loginButton, wait);
        self->loginButton->startLoadingAnimation();
    });
    Scrapper::shared().login(
        userText, passwordText, captchaText,
        [self, wait](std::optional<std::string> error) {
            // The wait ends before didLogin runs, whatever the answer was.
            wait->end();
            if (self) self->didLogin(std::move(error));
        },
        [wait] { return !wait->left(); });
}

void LoginController::loginEnded() {
    loginRunning_ = false;
    if (!loginButton) return;
    loginButton->returnToOriginalState();
    loginButton->setTitle(kLoginTitle, ui::ControlState::normal);
}

void LoginController::didLogin(std::optional<std::string> error) {
    hideLoadingOverlay(view());
    QPointer<LoginController> self(this);
    if (error) {
        // After a failed login the page is fetched again without a wait, so didLoadLoginPage then
        // only sets the new picture, or says nothing when the site does not answer.
        showErrorAlert(*error);
        Scrapper::shared().checkSession([self](std::optional<std::string> message, std::optional<QImage> image, bool logged) {
            if (self) self->didLoadLoginPage(std::move(message), std::move(image), logged);
        });
        // Restores the button on a later turn of the main queue, after the alert has been asked
        // for.
        dispatch::main().async([self] {
            if (self) self->loginEnded();
        });
        return;
    }
    if (!loginButton) {
        routeAfterLogin();
        return;
    }
    // Routing waits for the 1.5-second finish animation; without a button it happens at once.
    loginButton->startFinishAnimation(1.5, [self] {
        if (self) self->routeAfterLogin();
    });
}

void LoginController::routeAfterLogin() {
    const auto name = UserDefaults::standard().string("user");
    // The guest is the account whose stored user name equals the configured guest user; no stored
    // name counts as not the guest.
    const bool guest = name && *name == settings::guestUser.value();
    if (guest) {
        console::debug("@#@#Es el invitado");
        performSegue("Logged");
        // The guest loses the first tab after the segue; an empty list of tabs is left as it is.
        if (ui::TabBarController* tabs = tabBarController()) {
            auto screens = tabs->viewControllers();
            if (!screens.empty()) {
                screens.erase(screens.begin());
                tabs->setViewControllers(screens);
            }
        }
        return;
    }
    console::debug("@#@#NO es el invitado");
    performSegue("Logged");
}

void LoginController::showMainView() {
    // The main view, wrapped in the cast shell's container with mini controls, becomes the key
    // window's root; with no main view or no key window nothing changes.
    auto main = ui::Storyboard::named("Main").instantiateViewController("MainView");
    if (!main) return;
    auto container = castshell::containerWithMiniControls(std::move(main));
    if (ui::Window* window = ui::Application::shared().keyWindow()) window->setRootViewController(std::move(container));
}

void LoginController::GoToInvitado() {
    const std::string captchaText = captcha ? captcha->text() : std::string();
    // Guest mode needs only the captcha; without it an alert, shown on a later turn of the main
    // queue, says so.
    if (captchaText.empty()) {
        dispatch::main().async([] {
            auto alert = ui::AlertView::make();
            alert->showError("¡Ey!", kGuestHint, "Entendido");
        });
        return;
    }
    submitLogin(settings::guestUser.value(), settings::guestPassword.value(), captchaText);
}

void LoginController::GoToRegister() {
    // The controller's own storyboard if it has one, else "Main".
    ui::Storyboard* board = storyboard() ? storyboard() : &ui::Storyboard::named("Main");
    if (auto registration = board->instantiateViewController("registro")) present(std::move(registration), true);
}

void LoginController::offerLapsedAccount(const std::string& email) {
    // Loads the view first so that the fields exist; an empty email or a missing field changes
    // nothing, and a user name already typed is kept.
    view();
    if (email.empty() || !user || !password) return;
    if (user->text().empty()) user->setText(email);
    password->becomeFirstResponder();
}

void LoginController::swipePerformed() { console::debug("Gesture executed"); }

void LoginController::swipePerformed2() { console::debug("Gesture executed"); }

// Any touch on the screen ends editing in the form.
void LoginController::touchesBegan(const std::vector<ui::Point>&) {
    if (ui::View* root = viewIfLoaded()) root->endEditing(true);
}

void LoginController::checkServerNotice() { ::checkServerNotice(); }

void LoginController::keyboardNotification(std::optional<ui::Rect> endFrame, double duration, unsigned curve) {
    (void)curve;
    if (endFrame && keyboardHeightLayoutConstraint) {
        // The button's place with the form at rest, so that a second change while the keyboard
        // is up does not count the first lift again.
        const double buttonY =
            loginButton ? loginButton->frame().y() + keyboardHeightLayoutConstraint->constant : 0;
        keyboardHeightLayoutConstraint->constant =
            loginKeyboardConstant(*endFrame, ui::mainScreenBounds().height(), buttonY);
    }
    QPointer<LoginController> self(this);
    // Inside the animation the root lays out at once, so layoutForm moves the form to the new lift
    // while animating.
    ui::View::animate(duration, [self] {
        if (!self || !self->viewIfLoaded()) return;
        self->viewIfLoaded()->setNeedsLayout();
        self->viewIfLoaded()->layoutIfNeeded();
    });
}
