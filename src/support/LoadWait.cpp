#include "support/LoadWait.h"

#include "platform/foundation/Settings.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/ViewController.h"
#include "site/SiteReach.h"
#include "support/LoadingOverlay.h"

#include <QPointer>
#include <QTimer>

#include <charconv>

std::string loadFailedMessage(const std::string& what) {
    // The site out of reach: that is what happened, whatever the load was.
    if (auto failure = site::siteFailure()) return site::failureMessage(*failure);
    // "los enlaces" came not: the verb goes with a plural.
    const bool plural = what.rfind("los ", 0) == 0 || what.rfind("las ", 0) == 0;
    return std::string(plural ? "No han llegado " : "No ha llegado ") + what +
           ". Comprueba tu conexi\u00f3n e int\u00e9ntalo de nuevo.";
}

std::chrono::milliseconds loadTimeLimit() {
    const std::string text = settings::loadTimeLimitMs.value();
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 24LL * 3600 * 1000)
        return std::chrono::milliseconds(std::stoll(settings::loadTimeLimitMs.defaultValue));
    return std::chrono::milliseconds(value);
}

std::shared_ptr<ui::Wait> showLoadWait(ui::ViewController& screen, std::function<void()> onLeave, LoadFailure failure) {
    auto wait = showLoadingOverlay(screen.view(), std::move(onLeave));
    QPointer<ui::ViewController> weak(&screen);
    std::weak_ptr<ui::Wait> watched = wait;
    // The screen is the timer's context: a screen that has gone gets no alert.
    QTimer::singleShot(loadTimeLimit(), &screen, [weak, watched, failure = std::move(failure)]() mutable {
        auto open = watched.lock();
        if (!open || !weak || !open->leave()) return;
        offerRetry(*weak, std::move(failure));
    });
    return wait;
}

void offerRetry(ui::ViewController& screen, LoadFailure failure) {
    auto alert = std::make_unique<ui::AlertController>(failure.title, failure.message.text(), ui::AlertController::Style::alert);
    alert->addAction({kRetryAction, ui::AlertActionStyle::defaultStyle, [retry = failure.retry](const ui::AlertAction&) {
                          if (retry) retry();
                      }});
    alert->addAction({kCancelAction, ui::AlertActionStyle::cancel, [cancel = failure.cancel](const ui::AlertAction&) {
                          if (cancel) cancel();
                      }});
    alert->setPreferredAction(kRetryAction);
    // Over whatever the screen presents already (a sheet): the screen on top presents it.
    ui::ViewController* presenter = &screen;
    while (presenter->presentedViewController()) presenter = presenter->presentedViewController();
    presenter->present(std::move(alert), true);
}
