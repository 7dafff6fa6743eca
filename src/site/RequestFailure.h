#pragma once

#include "site/ServedPage.h"

#include <optional>
#include <string>

namespace net {
struct HttpResponse;
}

// Why a request to the site did not give what was asked, told apart so that every screen says
// the one that happened (and none of them passes a failure off as "no link" or "no titles").
namespace site {

enum class FailureKind {
    unreachable,     // no connection to the site: refused, no route, unknown host, TLS
    timedOut,        // the site did not answer within the time limit
    siteError,       // the site answered with an error status (a 5xx, or any status but 200)
    sessionLapsed,   // the site served its login form: the session is no longer honoured
    unreadablePage,  // the answer came cut short or is not the page asked
};

struct RequestFailure {
    FailureKind kind = FailureKind::unreadablePage;
    int status = 0;  // the HTTP status of a siteError
    bool operator==(const RequestFailure&) const = default;
};

// What went wrong with `answer`, judged from the transfer and the status alone: nullopt for an
// answer with status 200, which only its page can judge (pageFailure).
std::optional<RequestFailure> answerFailure(const net::HttpResponse& answer);

// The failure of an answer whose page was judged `served`: the transfer or status when they
// failed, else the login form as a lapsed session and any other page as unreadable. nullopt when
// the answer is the page asked.
std::optional<RequestFailure> pageFailure(const net::HttpResponse& answer, ServedPage served);

// The failure of an answer that a parser refused without saying why: the transfer or status,
// else the login form (read from the answer's body) as a lapse, else an unreadable page.
RequestFailure refusedPageFailure(const net::HttpResponse& answer);

// The failure of a request that passes through the site on its way elsewhere (a link's
// redirect to its video host) when the site is where it failed: no whole answer from a hop on
// the site (unreachable, timed out), or a 5xx status the site itself gave. nullopt for any
// other answer, and for a failure past the site (the host's own).
std::optional<RequestFailure> siteHopFailure(const net::HttpResponse& answer);

// Whether the failure is the site's as a whole (down, failing, the session gone) rather than one
// page's: the next request to the site will fail the same way.
bool isSiteWide(const RequestFailure& failure);

// What the user is told:
//   unreachable     "No se puede conectar con la web. Comprueba tu conexión."
//   timedOut        "La web no ha respondido a tiempo. Inténtalo de nuevo."
//   siteError       "La web no responde ahora (error 503)." (5xx), else
//                   "La web ha respondido con un error (error 404)."
//   sessionLapsed   "Tu sesión en la web ha caducado. Vuelve a iniciar sesión."
//   unreadablePage  "La web ha enviado una página que no se puede leer."
std::string failureMessage(const RequestFailure& failure);

}  // namespace site
