// The action side of the details screen: votes through the star view and status marks.

#include "model/Media.h"
#include "model/MediaDetails.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/Log.h"
#include "platform/json/JsonText.h"
#include "platform/foundation/Settings.h"
#include "platform/json/Json.h"
#include "platform/net/http/HttpSession.h"
#include "platform/ui/controllers/AlertController.h"
#include "screens/DetailsAlerts.h"
#include "screens/DetailsTexts.h"
#include "screens/DetailsViewController.h"
#include "screens/UserListMoves.h"
#include "site/Account.h"
#include "site/Scrapper.h"
#include "site/VoteScale.h"
#include "support/ErrorAlert.h"
#include "platform/dispatch/Dispatch.h"
#include "support/LoadWait.h"
#include "support/LoadingOverlay.h"

#include <QPointer>
#include <QUrl>

#include <cmath>

namespace {

constexpr const char* kVoteUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_14_1) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/71.0.3578.98 Safari/537.36";

}  // namespace

void DetailsViewController::vote(double rating) {
    if (isGuest()) {
        details::showGuestVoteAlert();
        return;
    }
    auto d = details();
    // Without the site's identifier the vote would go to no title at all.
    if (!finalMedia || !d || d->id().empty()) {
        showErrorAlert();
        return;
    }
    // Leaving the wait drops the answer: no alert, the stars stay as they were.
    auto wait = showLoadingOverlay(view());
    const bool serie = d->isSerie();
    const long value = details::voteValue(rating, serie);
    const double stars = site::starsForVote(value, serie).value_or(0);
    const std::string titleId = finalMedia->id();
    const std::string base = settings::siteUrl.value();
    const std::string address = base + details::votePath(d->id(), serie, value);
    if (serie) console::debug(address);

    auto request = net::HttpRequest::post(address);
    request.deadline = net::kApiDeadline;
    request.headers = {
        {"X-CSRF-TOKEN", Scrapper::shared().loginToken},
        {"X-Requested-With", "XMLHttpRequest"},
        {"Origin", base},
        {"Referer", finalMedia->href()},
        {"User-Agent", kVoteUserAgent},
    };
    QPointer<DetailsViewController> weak(this);
    const site::SessionNumber session = site::Account::shared().session();
    net::HttpSession::defaultSession().request(std::move(request), [weak, wait, value, stars, titleId,
                                                                      session](const net::HttpResponse& answer) {
        std::optional<Json> json;
        if (!answer.failed() && answer.status >= 200 && answer.status < 300) json = Json::parse(answer.body);
        // An accepted vote is the account's, also when the user left the wait.
        if (json) site::Account::shared().noteVote(titleId, stars, session);
        if (wait->left()) return;
        if (weak) hideLoadingOverlay(weak->view());
        // The vote of a session that has ended is no news for whoever is signed in now.
        if (!site::Account::shared().isCurrent(session)) return;
        if (json) {
            console::debug("vote answer: " + jsonConsoleText(json->raw()));
            if (weak) weak->showRating();
            details::showVoteAcceptedAlert(value);
        } else {
            details::showVoteFailedAlert();
            console::line("vote failed: status " + std::to_string(answer.status));
        }
    });
}

void DetailsViewController::MarkAction() {
    if (isGuest()) {
        details::showGuestMarkAlert();
        return;
    }
    auto sheet = std::make_unique<ui::AlertController>("Estado", "Marcar como:", ui::AlertController::Style::actionSheet);
    QPointer<DetailsViewController> weak(this);
    // The choices of the title's own kind: its details may not be stored yet.
    for (const auto& choice : details::statusChoicesFor(finalMedia && finalMedia->isSerie())) {
        const std::string word = choice.word;
        sheet->addAction({choice.title, ui::AlertActionStyle::defaultStyle, [weak, word](const ui::AlertAction&) {
                              if (weak) weak->markStatus(word);
                          }});
    }
    sheet->addAction({"Cancelar", ui::AlertActionStyle::cancel,
                      [](const ui::AlertAction&) { console::debug("Has pulsado sobre CANCELAR"); }});
    sheet->setPopoverSourceView(view());
    present(std::move(sheet), true);
}

void DetailsViewController::markStatus(const std::string& status) {
    if (!finalMedia) return;
    // A mark the site holds past the load time limit says it could not be confirmed; one the
    // site refuses says so; either can be sent again.
    auto wait = showLoadWait(*this, {}, markFailure(status, MarkEnd::unconfirmed));
    db::ThreadSafeReference<Media> reference(finalMedia);
    QPointer<DetailsViewController> weak(this);
    const std::string titleId = finalMedia->id();
    // The marking request stores the status first and takes it back when the site refuses it.
    auto& account = site::Account::shared();
    const site::SessionNumber session = account.session();
    auto moved = std::make_shared<site::MarkTick>(0);
    Scrapper::shared().setUserMedia(finalMedia, status, [weak, wait, reference, status, session, titleId,
                                                          moved](bool failed) {
        // The mark of a session that has ended moves nothing of the account signed in now.
        if (!site::Account::shared().isCurrent(session)) {
            if (weak && !wait->left()) hideLoadingOverlay(weak->view());
            return;
        }
        // A wait that ended (left, or past the time limit) shows nothing more; the lists follow
        // what the site answered, unless the user has marked the title again since.
        if (wait->left()) {
            const bool markedAgain = site::Account::shared().listMoveSince(titleId, *moved).has_value();
            if (!failed && !markedAgain) moveMarkedTitle(reference, status);
            return;
        }
        if (weak) weak->didChangeStatus(failed, reference, status);
    });
    // setUserMedia noted the user's move just now (its answer comes later, on the main queue):
    // a move of the title after this tick is a new mark.
    *moved = account.stamp().tick;
}

LoadFailure DetailsViewController::markFailure(const std::string& status, MarkEnd end) {
    QPointer<DetailsViewController> weak(this);
    const std::string title = finalMedia ? finalMedia->title() : std::string();
    auto again = [weak, status] {
        if (weak) weak->markStatus(status);
    };
    if (end == MarkEnd::unconfirmed) {
        return {"No se ha podido confirmar que la web haya guardado la lista de \u00ab" + title +
                    "\u00bb. Si responde m\u00e1s tarde, tus listas seguir\u00e1n su respuesta.",
                again,
                {},
                kMarkUnconfirmedTitle};
    }
    return {"El sitio no ha guardado la lista de \u00ab" + title +
                "\u00bb. Comprueba tu conexi\u00f3n e int\u00e9ntalo de nuevo.",
            again,
            {},
            kMarkFailedTitle};
}

void DetailsViewController::didChangeStatus(bool failed, const db::ThreadSafeReference<Media>& reference,
                                            const std::string& status) {
    hideLoadingOverlay(view());
    if (failed) {
        QPointer<DetailsViewController> weak(this);
        dispatch::main().async([weak, status] {
            if (weak) offerRetry(*weak, weak->markFailure(status, MarkEnd::refused));
        });
        return;
    }
    moveMarkedTitle(reference, status);
}

void DetailsViewController::moveMarkedTitle(const db::ThreadSafeReference<Media>& reference, const std::string& status) {
    std::shared_ptr<Media> title;
    try {
        auto database = db::Database::open();
        if (!database) return;
        title = database->resolve(reference);
    } catch (const std::exception&) {
        return;
    }
    if (!title) return;
    // The title's own kind: a series whose details are not stored is still a series.
    moveInUserLists(title, status, title->isSerie());
}
