/*
 * Classifies why an answer from the site failed and turns that into the text the user sees, with
 * no shared state. answerFailure judges only the transfer and the status. pageFailure and
 * refusedPageFailure call it first and look at the page only when it passes. siteHopFailure uses
 * it for a redirect that broke on the site itself, while isSiteWide and failureMessage read any
 * finished failure.
 */
#include "site/RequestFailure.h"

#include "platform/net/http/HttpResponse.h"
#include "platform/net/http/TransferFailure.h"
#include "site/SiteRequest.h"

namespace site {

std::optional<RequestFailure> answerFailure(const net::HttpResponse& answer) {
    if (!answer.hasResponse()) {
        // With no response, the transfer decides the kind; a broken or unclassified transfer
        // counts as an unreadable page, and status stays 0.
        switch (net::transferFailure(answer)) {
            case net::TransferFailure::unreachable: return RequestFailure{FailureKind::unreachable, 0};
            case net::TransferFailure::timedOut: return RequestFailure{FailureKind::timedOut, 0};
            case net::TransferFailure::broken:
            case net::TransferFailure::none: return RequestFailure{FailureKind::unreadablePage, 0};
        }
    }
    // Any status but 200 is a siteError carrying it, so a 302 or 404 fails here too.
    if (answer.status != 200) return RequestFailure{FailureKind::siteError, answer.status};
    return std::nullopt;
}

std::optional<RequestFailure> pageFailure(const net::HttpResponse& answer, ServedPage served) {
    if (auto failure = answerFailure(answer)) return failure;
    switch (served) {
        case ServedPage::asked: return std::nullopt;
        case ServedPage::loginForm: return RequestFailure{FailureKind::sessionLapsed, 0};
        case ServedPage::other: return RequestFailure{FailureKind::unreadablePage, 0};
    }
    // Reached only by a ServedPage value outside the three named cases.
    return RequestFailure{FailureKind::unreadablePage, 0};
}

RequestFailure refusedPageFailure(const net::HttpResponse& answer) {
    if (auto failure = answerFailure(answer)) return *failure;
    // The body is parsed only after transfer and status passed; a body that does not parse counts
    // as unreadable, not as a lapse.
    auto page = parsePage(answer);
    if (page && isLoginForm(*page)) return {FailureKind::sessionLapsed, 0};
    return {FailureKind::unreadablePage, 0};
}

std::optional<RequestFailure> siteHopFailure(const net::HttpResponse& answer) {
    // A response came: only an error status of the site itself (the redirect's own page, which
    // the session does not judge by its status) is the site's failure.
    if (answer.hasResponse()) {
        // With no final URL the request URL is judged. A 502 on the site gives siteError 502,
        // while a 404 on the site or a 503 from the host gives nullopt.
        if (answer.status < 500 || !isSiteAddress(answer.url.empty() ? answer.requestUrl : answer.url))
            return std::nullopt;
        return RequestFailure{FailureKind::siteError, answer.status};
    }
    const std::string failedAt = net::failedAddress(answer);
    if (failedAt.empty() || !isSiteAddress(failedAt)) return std::nullopt;
    auto failure = answerFailure(answer);
    // Without a response, answerFailure gives unreachable, timedOut or unreadablePage, and only
    // the first two pass, so a broken transfer on the site gives nullopt.
    if (!failure || !isSiteWide(*failure)) return std::nullopt;
    return failure;
}

bool isSiteWide(const RequestFailure& failure) {
    switch (failure.kind) {
        case FailureKind::unreachable:
        case FailureKind::timedOut:
        case FailureKind::sessionLapsed: return true;
        // A 4xx is one page's failure; only 500 and up count as site-wide.
        case FailureKind::siteError: return failure.status >= 500;
        case FailureKind::unreadablePage: return false;
    }
    return false;
}

std::string failureMessage(const RequestFailure& failure) {
    switch (failure.kind) {
        case FailureKind::unreachable: return "No se puede conectar con la web. Comprueba tu conexi\u00f3n.";
        case FailureKind::timedOut: return "La web no ha respondido a tiempo. Int\u00e9ntalo de nuevo.";
        case FailureKind::siteError:
            // Status 503 picks the first text and 404 the second.
            if (failure.status >= 500) return "La web no responde ahora (error " + std::to_string(failure.status) + ").";
            return "La web ha respondido con un error (error " + std::to_string(failure.status) + ").";
        case FailureKind::sessionLapsed: return "Tu sesi\u00f3n en la web ha caducado. Vuelve a iniciar sesi\u00f3n.";
        case FailureKind::unreadablePage: return "La web ha enviado una p\u00e1gina que no se puede leer.";
    }
    return {};
}

}  // namespace site
