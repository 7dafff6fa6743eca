#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/SubmitButton.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Wait.h"
#include "screens/LoginTextField.h"
#include "support/LoadWait.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A constraint of the form's layout: how far the form is lifted above its resting place.
struct LayoutConstraint {
    double constant = 0;
};

// The login screen: e-mail, password and the captcha of the site's login page; the shared
// guest account (captcha only); the way to the registration screen. Each time it is shown it
// checks the site session and, when the device is signed in already, gives way to the main
// view. When it loads it asks for the server notice.
class LoginController : public ui::ViewController {
    Q_OBJECT
public:
    LoginController();
    ~LoginController() override;

    // The form's views; null until the view has loaded.
    QPointer<LoginTextField> user;
    QPointer<LoginTextField> password;
    QPointer<LoginTextField> captcha;
    QPointer<ui::ImageView> captchaImage;
    QPointer<ui::SubmitButton> loginButton;
    std::shared_ptr<LayoutConstraint> keyboardHeightLayoutConstraint;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Actions.
    void login();
    void GoToInvitado();
    void GoToRegister();
    void swipePerformed();
    void swipePerformed2();
    // A tap beside the fields ends editing (hides the keyboard).
    void touchesBegan(const std::vector<ui::Point>& touches) override;

    // The session check the screen runs as it appears (after a sign-out too): the site's home
    // page, then the login page and its captcha, under a wait the user can leave and that ends
    // with "No se ha podido cargar" and "Reintentar" when no answer came within the load time
    // limit (support/LoadWait.h).
    void checkSession();
    // The answer of the session check; on the main queue. When the user left the check's wait,
    // only a captcha picture is taken (the form needs it and it covers nothing): a late alert or
    // a late move to the main view would change a screen the user has gone on with. A check the
    // site did not answer (no captcha, the sign-in's failure message or none) offers to try
    // again; a message of the site (an update notice) is shown as it is.
    void didLoadLoginPage(std::optional<std::string> message, std::optional<QImage> captchaImage, bool logged);
    void submitLogin(const std::string& user, const std::string& password, const std::string& captcha);
    // The answer of the login; on the main queue.
    void didLogin(std::optional<std::string> error);
    // A login ended without signing in (it failed, or the user left its wait): the button turns
    // back and a new login can start.
    void loginEnded();
    void routeAfterLogin();
    void showMainView();
    void checkServerNotice();
    // A keyboard frame change: its end frame (nothing for a notice without one), duration and curve.
    void keyboardNotification(std::optional<ui::Rect> endFrame, double duration, unsigned curve);

    // After a lapse: the lapsed account's e-mail in its field (unless one is typed there
    // already) and the focus on the password, so only the password and the captcha are asked.
    void offerLapsedAccount(const std::string& email);

    // True from a login's start until its failure has been shown (a second tap waits).
    bool isLoginRunning() const { return loginRunning_; }

private:
    void layoutForm();
    LoadFailure sessionCheckFailure();
    bool loginRunning_ = false;
    // The wait of the session check the screen shows when it appears.
    std::shared_ptr<ui::Wait> sessionWait_;
    NotificationCenter::Token keyboardObserver_ = 0;
};
