// The tour from start-up to the main view: the server notice, the login screen with a wrong
// captcha, the registration screen, signing in and the account tab.
#include "StepLists.h"
#include "TourHelpers.h"

#include "platform/ui/lists/TableView.h"
#include "screens/BaseTabBarController.h"
#include "screens/LoginController.h"
#include "screens/MiCuentaTableViewController.h"
#include "screens/RegistroController.h"
#include "world/DemoWorld.h"

namespace tour {

namespace {

// Sets the three fields' text directly rather than typing into them; the caller then starts the
// login itself.
void fill(LoginController& login, const std::string& user, const std::string& password, const std::string& captcha) {
    login.user->setText(user);
    login.password->setText(password);
    login.captcha->setText(captcha);
}

// True only once the root is a LoginController whose captcha view holds a non-null image, so
// waiting on it waits for the captcha to be fetched and drawn, not just for the screen to exist.
bool captchaShown(Tour& tour) {
    auto* login = tour.root<LoginController>();
    return login && login->captchaImage && !login->captchaImage->image().isNull();
}

// ---- Start-up, notice, login, registration ----

bool startUp(Tour& tour) {
    // The captcha gets the default 20 s; the notice then gets only 5 s more, since it follows the
    // login screen.
    if (!tour.waitFor([&] { return captchaShown(tour); }, "the login screen with its captcha")) return false;
    // The demo's notice service greets the first start of a version.
    if (!tour.waitFor([] { return topAlert() != nullptr; }, "the server notice", std::chrono::seconds(5))) return false;
    // The notice is photographed while still up; `&&` skips the button press when the shot fails,
    // keeping shoot's failure as the reason.
    return tour.shoot("notice") && pressAlertButton(tour, "Cancelar");
}

bool loginScreen(Tour& tour) {
    // Extra settling after the notice's dismissal, so the plain login screen is photographed
    // without it.
    tour.settle();
    return tour.shoot("login");
}

bool registration(Tour& tour) {
    auto* login = tour.root<LoginController>();
    // The registration screen is presented over the login root, so it is looked for with top<>
    // rather than root<>.
    login->GoToRegister();
    if (!tour.waitFor([&] { return tour.top<RegistroController>() != nullptr; }, "the registration screen")) return false;
    tour.settle();
    if (!tour.shoot("registro")) return false;
    tour.top<RegistroController>()->GoToLogin();
    // Compares pointers: only the same LoginController back on top counts, which means
    // registration was dismissed rather than a new login screen shown.
    return tour.waitFor([&] { return tour.top<LoginController>() == login; }, "the way back to the login screen");
}

bool wrongCaptcha(Tour& tour) {
    auto* login = tour.root<LoginController>();
    // The user and password are the demo world's, so the only wrong field is the captcha.
    fill(*login, demo::DemoWorld::userName(), demo::DemoWorld::password(), "xxxxx");
    login->login();
    if (!tour.waitFor([] { return topAlert() != nullptr; }, "the error alert of a wrong captcha")) return false;
    if (!tour.shoot("login-error") || !pressAlertButton(tour, "\u00a1De acuerdo!")) return false;
    // The next step calls login() again, which must not happen while this failed attempt is still
    // running.
    return tour.waitFor([&] { return !login->isLoginRunning(); }, "the login button to come back");
}

bool signIn(Tour& tour) {
    auto* login = tour.root<LoginController>();
    tour.settle();  // the new captcha that the failed login asked for
    // signIn waits for the main view, so it expects the demo world's answer to be accepted where
    // "xxxxx" was not.
    fill(*login, demo::DemoWorld::userName(), demo::DemoWorld::password(), demo::DemoWorld::captchaAnswer());
    login->login();
    // mainView is non-null only once the tab bar, inside its Cast container, has become the root.
    if (!tour.waitFor([&] { return mainView(tour) != nullptr; }, "the main view after signing in"))
        return false;
    tour.settle();
    return tour.shoot("main");
}

bool account(Tour& tour) {
    auto* tabs = mainView(tour);
    const auto screens = tabs->viewControllers();
    // The account screen is expected as the last tab: with five tabs this selects index 4.
    tabs->setSelectedIndex(static_cast<int>(screens.size()) - 1);
    // Anything other than a navigation stack whose top is MiCuentaTableViewController fails the
    // step with a message rather than going on with a null screen.
    auto* stack = dynamic_cast<ui::NavigationController*>(screens.back());
    auto* screen = stack ? dynamic_cast<MiCuentaTableViewController*>(stack->topViewController()) : nullptr;
    if (!screen) return tour.fail("the last tab is not the account screen");
    tour.settle();
    if (!tour.shoot("cuenta")) return false;
    // The row at {0, 1} is expected to open the help channels alert that the next wait looks for.
    screen->tableView()->touchRow({0, 1});
    if (!tour.waitFor([] { return topAlert() != nullptr; }, "the help channels alert")) return false;
    // Closing the alert leaves the account tab bare for the steps that follow.
    return tour.shoot("ayuda") && pressAlertButton(tour, "Cerrar");
}

}  // namespace

// The order matters: registration returns to the same login screen, and wrongCaptcha must come
// before signIn, which settles for the new captcha the failed attempt asked for.
std::vector<Step> signInSteps() {
    return {
        {"start-up and server notice", startUp},
        {"login screen", loginScreen},
        {"registration screen", registration},
        {"wrong captcha", wrongCaptcha},
        {"sign in", signIn},
        {"account screen", account},
    };
}

}  // namespace tour
