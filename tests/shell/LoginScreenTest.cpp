/*
 * Drives the login screen in the test window against a fake site that logs each request by path
 * and method. The tests count login page loads (GET /login), sign-in posts (POST /login) and
 * captcha fetches from that log. The fixture builds the screen from the Main storyboard and waits
 * for its first session check to fill the captcha picture. It recognises the main view as the Cast
 * container holding the tab bar controller. Closing and reopening the site's home page or login
 * post holds an answer back, which lets the tests cover answers that arrive after the user left a
 * wait.
 */
#include "LoadTimeLimit.h"
#include "ShellTest.h"
#include "UserInput.h"
#include "platform/foundation/Settings.h"
#include "screens/AppDelegate.h"
#include "screens/BaseTabBarController.h"
#include "screens/CastShell.h"
#include "screens/LoginController.h"
#include "screens/LoginKeyboard.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Keyboard.h"
#include "platform/ui/controls/ScrollView.h"
#include "screens/RegistroController.h"
#include "support/ErrorAlert.h"
#include "support/LoadingOverlay.h"

#include <gtest/gtest.h>

namespace {

using testkit::FakeSite;
using testkit::waitUntil;

// Tests here replace the window's root. The screen under test is reached through a guarded
// pointer, so a test can tell when the screen has been destroyed.
class LoginScreen : public ShellTest {
protected:
    // A login screen as the window's root, shown: its first session check has answered.
    LoginController& showLogin() {
        // A fresh screen is built for each call. Ownership moves to the window, and the fixture
        // keeps only the guarded pointer.
        auto screen = ui::Storyboard::named("Main").instantiate<LoginController>("login");
        login = screen.get();
        window->setRootViewController(std::move(screen));
        // A non-null captcha picture is the sign that the session check answered signed out and
        // the login page has loaded.
        EXPECT_TRUE(waitUntil([&] { return login && login->captchaImage && !login->captchaImage->image().isNull(); }));
        return *login;
    }
    // Sets the three fields directly instead of typing into them.
    void fill(const std::string& user, const std::string& password, const std::string& captcha) {
        login->user->setText(user);
        login->password->setText(password);
        login->captcha->setText(captcha);
    }
    std::size_t loginPosts() const {
        std::size_t n = 0;
        // The site logs page loads and sign-in posts under the same /login path, so the method
        // separates them; each match adds 1.
        for (const auto& r : FakeSite::shared().requestsTo("/login")) n += r.method == "POST";
        return n;
    }
    std::size_t loginPages() const {
        std::size_t n = 0;
        for (const auto& r : FakeSite::shared().requestsTo("/login")) n += r.method == "GET";
        return n;
    }
    // The main view inside the Cast container, with the mini media controls item enabled.
    bool mainViewIsRoot() const {
        // Both parts must hold. The root must be the Cast container with mini media controls
        // enabled, and its content must be the tab bar controller.
        auto* container = dynamic_cast<castshell::CastContainerViewController*>(window->rootViewController());
        return container && container->miniMediaControlsItemEnabled() &&
               dynamic_cast<BaseTabBarController*>(container->contentViewController()) != nullptr;
    }

    // Turns null once the screen is deleted, for example after it is replaced as root.
    QPointer<LoginController> login;
};

}  // namespace

// The first showing loads one login page and one captcha. Clearing the picture and calling
// viewDidAppear again must load the page anew: the picture comes back and the GET count reaches 2.
TEST_F(LoginScreen, EachAppearanceLoadsAFreshLoginPageAndCaptcha) {
    showLogin();
    EXPECT_EQ(loginPages(), 1u);
    EXPECT_EQ(FakeSite::shared().requestsTo("/captcha/default").size(), 1u);
    login->captchaImage->setImage(QImage());
    login->viewDidAppear(false);
    EXPECT_TRUE(waitUntil([&] { return !login->captchaImage->image().isNull(); }));
    EXPECT_EQ(loginPages(), 2u);
}

// With the site signed in, the session check moves straight to the main view. The login page is
// never loaded, and the replaced screen is destroyed.
TEST_F(LoginScreen, SiteThatTreatsTheDeviceAsSignedInGivesWayToTheMainView) {
    FakeSite::shared().setSignedIn(true);
    auto screen = ui::Storyboard::named("Main").instantiate<LoginController>("login");
    login = screen.get();
    window->setRootViewController(std::move(screen));
    EXPECT_TRUE(waitUntil([&] { return mainViewIsRoot(); }));
    EXPECT_EQ(loginPages(), 0u);
    EXPECT_TRUE(waitUntil([&] { return login.isNull(); }));  // it went with the old root
}

// didLoadLoginPage is called directly with each mix of answer. An image alone is shown. Any
// message, even one that comes with an image, gives an Error alert with that text and leaves the
// picture empty.
TEST_F(LoginScreen, LoginPageAnswersShowTheCaptchaOrAnAlert) {
    showLogin();
    const QImage fresh(10, 10, QImage::Format_RGB32);
    struct Case {
        const char* name;
        std::optional<std::string> message;
        bool image;
        const char* alert;  // nullptr: the captcha is shown
    } cases[] = {
        {"image only", std::nullopt, true, nullptr},
        {"message only", std::string("Por favor actualice"), false, "Por favor actualice"},
        {"message and image", std::string("Ha ocurrido un error"), true, "Ha ocurrido un error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        login->captchaImage->setImage(QImage());
        login->didLoadLoginPage(c.message, c.image ? std::optional<QImage>(fresh) : std::nullopt, false);
        // Lets a queued alert present before it is looked for.
        testkit::pumpFor(std::chrono::milliseconds(20));
        if (c.alert) {
            auto alert = topAlert();
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), "Error");
            EXPECT_EQ(alert->subtitle(), c.alert);
            EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"\u00a1De acuerdo!"});
            EXPECT_TRUE(login->captchaImage->image().isNull());
            // Dismissed so that the next case starts with no alert on top.
            alert->pressButton("\u00a1De acuerdo!");
        } else {
            EXPECT_EQ(topAlert(), nullptr);
            EXPECT_EQ(login->captchaImage->image().size(), fresh.size());
        }
    }
    // None of these answers signs anyone in.
    EXPECT_FALSE(mainViewIsRoot());
}

// Each of the three triples leaves one field empty.
TEST_F(LoginScreen, EmptyFieldsSendNothingAndGuestNeedsOnlyTheCaptcha) {
    showLogin();
    const std::vector<std::array<const char*, 3>> incomplete = {
        {"ana@example.com", "", "k7m2p"}, {"", "clave-ana", "k7m2p"}, {"ana@example.com", "clave-ana", ""}};
    for (const auto& fields : incomplete) {
        fill(fields[0], fields[1], fields[2]);
        login->login();
    }
    // Pumped so that a queued post would have reached the site before the count is read.
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(loginPosts(), 0u);
    // The rejected attempts leave the button in its normal phase.
    EXPECT_EQ(login->loginButton->phase(), ui::SubmitButton::Phase::normal);
    EXPECT_EQ(topAlert(), nullptr);

    // Guest mode without a captcha answer: the hint, no request.
    fill("ana@example.com", "clave-ana", "");
    // Guest mode checks only the captcha field. With that field empty it shows the hint and sends
    // nothing, even though user and password are filled.
    login->GoToInvitado();
    ASSERT_TRUE(waitUntil([] { return topAlert() != nullptr; }));
    EXPECT_EQ(topAlert()->title(), "¡Ey!");
    EXPECT_EQ(topAlert()->subtitle(),
              "Para usar el modo invitado tan solo debes rellenar el campo \"Captcha\" y hacer click en \"Modo invitado\"");
    EXPECT_EQ(topAlert()->buttonTitles(), std::vector<std::string>{"Entendido"});
    EXPECT_EQ(loginPosts(), 0u);
    topAlert()->pressButton("Entendido");

    // With the captcha: the shared guest account, whatever the other fields hold.
    fill("ana@example.com", "otra-clave", FakeSite::captchaText);
    // The typed user and password are ignored; the post carries the guest account from settings
    // with the typed captcha.
    login->GoToInvitado();
    ASSERT_TRUE(waitUntil([&] { return loginPosts() == 1; }));
    const auto post = FakeSite::shared().requestsTo("/login").back();
    EXPECT_EQ(post.param("email"), settings::guestUser.value());
    EXPECT_EQ(post.param("password"), settings::guestPassword.value());
    EXPECT_EQ(post.param("captcha"), FakeSite::captchaText);
}

TEST_F(LoginScreen, WrongCaptchaShowsTheSiteTextLoadsANewCaptchaAndResetsTheButton) {
    showLogin();
    fill(FakeSite::userName, FakeSite::userPassword, "mal");
    login->login();
    // The second call must not add a post, so the count below stays at one.
    login->login();  // a second tap while the first login runs
    ASSERT_TRUE(waitUntil([] { return topAlert() != nullptr; }));
    EXPECT_EQ(loginPosts(), 1u);
    EXPECT_EQ(topAlert()->subtitle(), "Usuario o contraseña incorrecto");
    // Further captcha fetches after the failed login bring the count to three, while the typed
    // fields, captcha included, keep their text.
    EXPECT_TRUE(waitUntil([&] { return FakeSite::shared().requestsTo("/captcha/default").size() == 3; }));
    EXPECT_TRUE(waitUntil([&] { return !login->isLoginRunning(); }));
    EXPECT_EQ(login->loginButton->phase(), ui::SubmitButton::Phase::normal);
    EXPECT_EQ(login->loginButton->title(), "Iniciar Sesión");
    EXPECT_EQ(login->captcha->text(), "mal");
    EXPECT_EQ(login->user->text(), FakeSite::userName);
    EXPECT_FALSE(mainViewIsRoot());
}

// The button first enters its finishing phase. The screen is replaced only after that animation
// ends, hence the longer wait.
TEST_F(LoginScreen, RightAnswersFinishTheButtonThenShowTheMainView) {
    showLogin();
    fill(FakeSite::userName, FakeSite::userPassword, FakeSite::captchaText);
    login->login();
    ASSERT_TRUE(waitUntil([&] { return login->loginButton->phase() == ui::SubmitButton::Phase::finishing; }));
    EXPECT_FALSE(mainViewIsRoot());  // not before the finish animation ends
    EXPECT_TRUE(waitUntil([&] { return mainViewIsRoot(); }, std::chrono::seconds(5)));
    // A successful sign-in stores the user name and the logged flag.
    EXPECT_EQ(UserDefaults::standard().string("user"), FakeSite::userName);
    EXPECT_TRUE(UserDefaults::standard().boolean("logged"));
    EXPECT_EQ(loginPosts(), 1u);
}

TEST_F(LoginScreen, ReturnMovesToTheNextFieldAndSignsInFromTheLast) {
    showLogin();
    fill("", "", "");
    ASSERT_TRUE(login->user->becomeFirstResponder());
    testkit::typeText(*window, FakeSite::userName);
    // Return in the user field moves focus to the password field.
    testkit::keyClick(*window, Qt::Key_Return);
    EXPECT_TRUE(login->password->isFirstResponder());
    EXPECT_FALSE(login->user->isFirstResponder());
    testkit::typeText(*window, FakeSite::userPassword);
    testkit::keyClick(*window, Qt::Key_Return);
    EXPECT_TRUE(login->captcha->isFirstResponder());
    EXPECT_EQ(login->user->text(), FakeSite::userName);
    EXPECT_EQ(login->password->text(), FakeSite::userPassword);
    // Neither field signed in on its way, and an empty captcha sends nothing.
    testkit::keyClick(*window, Qt::Key_Return);
    // Return in the empty captcha field attempts a login that sends nothing.
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(loginPosts(), 0u);

    testkit::typeText(*window, FakeSite::captchaText);
    // Return from the filled captcha field signs in with the typed user and captcha.
    testkit::keyClick(*window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return loginPosts() == 1; }));
    const auto post = FakeSite::shared().requestsTo("/login").back();
    EXPECT_EQ(post.param("email"), FakeSite::userName);
    EXPECT_EQ(post.param("captcha"), FakeSite::captchaText);
    EXPECT_TRUE(waitUntil([&] { return mainViewIsRoot(); }, std::chrono::seconds(5)));
}

TEST_F(LoginScreen, RegistrationGoesBackToTheSameLoginScreen) {
    showLogin();
    // Its button, Escape, Alt+Left and the mouse's back button all lead back.
    const std::function<void(RegistroController&)> leaves[] = {
        [](RegistroController& registration) { registration.GoToLogin(); },
        [&](RegistroController&) { testkit::keyClick(*window, Qt::Key_Escape); },
        [&](RegistroController&) { testkit::keyClick(*window, Qt::Key_Left, Qt::AltModifier); },
        [&](RegistroController&) { testkit::click(*window, QPoint(100, 500), Qt::BackButton); },
    };
    for (const auto& leave : leaves) {
        // Each round presents a new registration screen and waits for its presentation to finish
        // before leaving. It then waits for the login screen to have nothing presented.
        login->GoToRegister();
        auto* registration = dynamic_cast<RegistroController*>(login->presentedViewController());
        ASSERT_NE(registration, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !registration->isBeingPresented(); }));
        leave(*registration);
        EXPECT_TRUE(waitUntil([&] { return login->presentedViewController() == nullptr; }));
    }
    // After all four rounds, the same screen object is still the root and the topmost controller.
    EXPECT_EQ(window->rootViewController(), login.data());
    EXPECT_EQ(window->topmostViewController(), login.data());
}

TEST_F(LoginScreen, KeyboardLiftsTheFormAndATapBesideTheFieldsEndsEditing) {
    showLogin();
    // With a manual clock, animations move only when the test advances them, so frames can be
    // compared exactly.
    ui::AnimationClock::shared().setManual(true);
    const double resting = login->loginButton->frame().y();
    // A keyboard 300 points high: lifted by the button's y less 300 less 50, once, however
    // often the keyboard reports the same frame.
    for (int i = 0; i < 2; ++i) {
        // The keyboard's top at 367 on a 667-high screen leaves 300 points of keyboard showing.
        // With a resting button y of R, the constant becomes R − 350, which puts the button at
        // 350.
        ui::postKeyboardWillChangeFrame({ui::Rect(0, 367, 375, 300), 0.25, 7});
        ui::AnimationClock::shared().advance(std::chrono::milliseconds(300));
        // The second identical report must give the same constant, not lift the form twice.
        EXPECT_DOUBLE_EQ(login->keyboardHeightLayoutConstraint->constant, resting - 350);
        EXPECT_DOUBLE_EQ(login->loginButton->frame().y(), 350);
    }
    // No user info: nothing moves.
    NotificationCenter::defaultCenter().post(ui::keyboardWillChangeFrameNotification);
    EXPECT_DOUBLE_EQ(login->loginButton->frame().y(), 350);
    // Leaving: back to rest.
    ui::postKeyboardWillChangeFrame({ui::Rect(0, 667, 375, 300), 0.25, 7});
    ui::AnimationClock::shared().advance(std::chrono::milliseconds(300));
    EXPECT_DOUBLE_EQ(login->keyboardHeightLayoutConstraint->constant, 0);
    EXPECT_DOUBLE_EQ(login->loginButton->frame().y(), resting);

    ASSERT_TRUE(login->user->becomeFirstResponder());
    ASSERT_TRUE(login->user->isFirstResponder());
    // A touch at (5, 5) lies outside every field and ends editing.
    login->touchesBegan({ui::Point(5, 5)});
    EXPECT_FALSE(login->user->isFirstResponder());
}

TEST_F(LoginScreen, TheSignInButtonsCanBeReachedInTheSmallestWindowAndAShortFormScrolls) {
    showLogin();
    const ui::Size smallest = AppDelegate::minimumWindowSize();
    // The sign-in button's direct parent must be the scroll view. The other two buttons are found
    // among that view's other subviews.
    auto* form = dynamic_cast<ui::ScrollView*>(login->loginButton->superview());
    ASSERT_NE(form, nullptr) << "the form is not in a scroll view";
    std::vector<ui::View*> buttons{login->loginButton.data()};
    for (ui::View* view : form->subviews())
        if (auto* button = dynamic_cast<ui::Button*>(view); button && button != login->loginButton.data())
            buttons.push_back(button);
    ASSERT_EQ(buttons.size(), 3u) << "sign in, guest, registration";

    // The button's whole frame inside the window, and a click at its centre lands on it.
    auto reachable = [&](ui::View* button) {
        const QPoint topLeft = button->mapTo(window.get(), QPoint(0, 0));
        const QRect inWindow(topLeft, button->QWidget::size());
        const QWidget* hit = window->childAt(inWindow.center());
        return QRect(QPoint(0, 0), window->QWidget::size()).contains(inWindow) &&
               (hit == button || button->isAncestorOf(hit));
    };
    struct Case {
        double width, height;
        bool scrolls;
    };
    // The phone and desktop sizes fit without scrolling. A window of the minimum height scrolls
    // whatever its width.
    for (const Case c : {Case{375, 667, false}, Case{1024, 768, false}, Case{smallest.width(), smallest.height(), true},
                         Case{1024, smallest.height(), true}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        window->setFrame(ui::Rect(0, 0, c.width, c.height));
        testkit::pumpFor(std::chrono::milliseconds(20));
        // Starts each case from the top so the previous case's offset does not carry over.
        form->setContentOffset(form->minimumContentOffset());
        EXPECT_EQ(form->maximumContentOffset().y() > 0, c.scrolls);
        if (!c.scrolls) {
            for (ui::View* button : buttons) EXPECT_TRUE(reachable(button));
            continue;
        }
        // Out of view at first; scrolled to its end the form shows every button.
        EXPECT_FALSE(reachable(buttons.back()));
        form->setContentOffset(form->maximumContentOffset());
        testkit::pumpFor(std::chrono::milliseconds(20));
        for (ui::View* button : buttons) EXPECT_TRUE(reachable(button));
    }
    // Ends at the 375 × 667 size the first case uses.
    window->setFrame(ui::Rect(0, 0, 375, 667));
}

// When the keyboard's top is above the 667 screen height, the constant is button y − keyboard
// height − 50. For example, 404 − 260 − 50 = 94, and 404 − 1 − 50 = 353. A top at or below 667
// gives 0.
TEST(LoginKeyboard, ConstantForKeyboardFrames) {
    struct Case {
        ui::Rect keyboard;
        double buttonY;
        double expected;
    } cases[] = {
        {{0, 667, 375, 260}, 400, 0},     // the keyboard leaves at the bottom edge
        {{0, 700, 375, 260}, 400, 0},     // below the screen
        {{0, 367, 375, 300}, 400, 50},    // 300 high, button at 400
        {{0, 407, 375, 260}, 404, 94},
        {{0, 666, 375, 1}, 404, 353},     // one point on screen counts as shown
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(loginKeyboardConstant(c.keyboard, 667, c.buttonY), c.expected);
}

// The user leaves the session check's wait (Escape) while the site holds its home page. The
// late answer fills the captcha picture the form needs, and nothing else: no move to the main
// view, no alert. Waited for, a signed-in answer does move to the main view.
TEST_F(LoginScreen, ALeftSessionCheckOnlyFillsTheCaptchaWhenItsAnswerComes) {
    // captcha: the late answer should fill the picture. mainView: it should replace the screen.
    struct Case {
        const char* name;
        bool signedIn;
        bool leave;
        bool captcha;
        bool mainView;
    } cases[] = {
        {"signed out, left", false, true, true, false},
        {"signed in, left", true, true, false, false},
        {"signed in, waited for", true, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSite::shared().setSignedIn(c.signedIn);
        // Holding the home page keeps the session check waiting, so the loading overlay stays up.
        FakeSite::shared().homePage().close();
        auto screen = ui::Storyboard::named("Main").instantiate<LoginController>("login");
        login = screen.get();
        window->setRootViewController(std::move(screen));
        ASSERT_TRUE(waitUntil([&] { return login && login->view()->viewWithTag(kLoadingOverlayTag) != nullptr; }));
        if (c.leave) {
            // Escape ends the wait. The overlay goes, but the screen stays.
            testkit::keyClick(*window, Qt::Key_Escape);
            testkit::pumpFor(std::chrono::milliseconds(20));
            ASSERT_TRUE(login);
            EXPECT_EQ(login->view()->viewWithTag(kLoadingOverlayTag), nullptr);
        }
        FakeSite::shared().homePage().open();
        if (c.mainView) {
            EXPECT_TRUE(waitUntil([&] { return mainViewIsRoot(); }));
        } else {
            if (c.captcha) {
                EXPECT_TRUE(waitUntil([&] { return login && !login->captchaImage->image().isNull(); }));
            }
            // Waits until the site has no request in progress, then pumps half a second so that a
            // late move or alert would have shown.
            ASSERT_TRUE(waitUntil([] { return FakeSite::shared().server().answering() == 0; }));
            testkit::pumpFor(std::chrono::milliseconds(500));
            EXPECT_FALSE(mainViewIsRoot());
            ASSERT_TRUE(login);
            EXPECT_EQ(login->captchaImage->image().isNull(), !c.captcha);
        }
        EXPECT_EQ(topAlert(), nullptr);
        // Signs the site out so the next case starts alike.
        FakeSite::shared().setSignedIn(false);
    }
}

// The session check the login screen runs as it appears (at launch, after a sign-out) when the
// site does not answer it: refused at once, or held past the load time limit. Either ends with
// "No se ha podido cargar" and "Reintentar", which checks again; an answer after the time
// limit only fills the captcha.
TEST_F(LoginScreen, ASessionCheckTheSiteDoesNotAnswerOffersToTryAgain) {
    // Reads the screen's presented controller, because the retry alert is presented by the screen
    // and is not what topAlert returns.
    auto retryAlert = [&]() -> ui::AlertController* {
        return login ? dynamic_cast<ui::AlertController*>(login->presentedViewController()) : nullptr;
    };
    const std::vector<std::pair<const char*, bool>> cases{{"the site is down", true}, {"the site holds the page", false}};
    for (const auto& [name, down] : cases) {
        SCOPED_TRACE(name);
        // When the site is down the check is refused at once, so the long limit shows that the
        // refusal alone brings the alert. When the page is held, the 300 ms limit ends the wait.
        testkit::ShortLoadTimeLimit limit(std::chrono::milliseconds(down ? 60000 : 300));
        if (down) FakeSite::shared().setDown(true);
        else FakeSite::shared().homePage().close();
        auto screen = ui::Storyboard::named("Main").instantiate<LoginController>("login");
        login = screen.get();
        window->setRootViewController(std::move(screen));
        ui::AlertController* alert = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (alert = retryAlert()) != nullptr; }));
        EXPECT_EQ(alert->alertTitle(), "No se ha podido cargar");
        // Refused, the alert says the site cannot be reached; held, that the page did not come.
        EXPECT_EQ(alert->message(),
                  down ? "No se puede conectar con la web. Comprueba tu conexi\u00f3n."
                       : "No ha llegado la p\u00e1gina de inicio de sesi\u00f3n. Comprueba tu conexi\u00f3n e int\u00e9ntalo de nuevo.");
        // The overlay is gone once the alert shows.
        EXPECT_EQ(login->view()->viewWithTag(kLoadingOverlayTag), nullptr);
        EXPECT_EQ(topAlert(), nullptr);
        if (down) {
            FakeSite::shared().setDown(false);
        } else {
            FakeSite::shared().homePage().open();
            // The held check answers after its wait ended: the captcha only, no second alert.
            ASSERT_TRUE(waitUntil([&] { return !login->captchaImage->image().isNull(); }));
            // Lets queued main-queue work run, so a second alert would already be presented before
            // the comparison.
            ASSERT_TRUE(testkit::mainQueuePassed());
            EXPECT_EQ(retryAlert(), alert);
            // Cleared so that the retry's picture can be seen arriving.
            login->captchaImage->setImage(QImage());
        }
        const std::size_t pages = loginPages();
        // "Reintentar" checks again. There is one more GET /login and a new picture, and then the
        // alert is gone.
        ASSERT_TRUE(alert->pressAction("Reintentar"));
        EXPECT_TRUE(waitUntil([&] { return !login->captchaImage->image().isNull(); }));
        EXPECT_EQ(loginPages(), pages + 1);
        ASSERT_TRUE(waitUntil([&] { return retryAlert() == nullptr; }));
        EXPECT_EQ(topAlert(), nullptr);
        EXPECT_FALSE(mainViewIsRoot());
    }
}

// The user leaves a login the site holds (Escape, from the captcha field where Return sent
// it): the button turns back at once and a new login can start; the held answer, when it
// comes, signs nobody in. The new login, waited for, signs in.
TEST_F(LoginScreen, ALeftLoginSignsNobodyInWhenItsAnswerComes) {
    showLogin();
    // Holds the sign-in post so the login stays running.
    FakeSite::shared().loginPost().close();
    fill(FakeSite::userName, FakeSite::userPassword, FakeSite::captchaText);
    ASSERT_TRUE(login->captcha->becomeFirstResponder());
    testkit::keyClick(*window, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return loginPosts() == 1 && login->loginButton->phase() == ui::SubmitButton::Phase::loading;
    }));
    // Escape turns the button back at once, without waiting for the held answer.
    testkit::keyClick(*window, Qt::Key_Escape);
    EXPECT_FALSE(login->isLoginRunning());
    EXPECT_EQ(login->loginButton->phase(), ui::SubmitButton::Phase::normal);
    EXPECT_EQ(login->loginButton->title(), "Iniciar Sesión");

    FakeSite::shared().loginPost().open();
    // Once the held answer is out, an 800 ms pump gives it time to act. The answer must neither
    // sign in nor set the logged flag.
    ASSERT_TRUE(waitUntil([] { return FakeSite::shared().server().answering() == 0; }));
    testkit::pumpFor(std::chrono::milliseconds(800));
    EXPECT_FALSE(mainViewIsRoot());
    EXPECT_FALSE(UserDefaults::standard().boolean("logged"));
    EXPECT_EQ(topAlert(), nullptr);

    ASSERT_TRUE(login->captcha->becomeFirstResponder());
    // The new login posts a second time and, answered, signs in.
    testkit::keyClick(*window, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return mainViewIsRoot(); }, std::chrono::seconds(5)));
    EXPECT_EQ(loginPosts(), 2u);
    EXPECT_TRUE(UserDefaults::standard().boolean("logged"));
}
