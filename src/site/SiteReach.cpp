#include "site/SiteReach.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/http/HttpResponse.h"
#include "site/RequestFailure.h"

namespace site {

namespace {

std::optional<RequestFailure>& failureNow() {
    static std::optional<RequestFailure> failure;
    return failure;
}

}  // namespace

void noteSiteAnswer(const net::HttpResponse& answer) {
    const auto failure = answerFailure(answer);
    // A page cut short or refused before it left says nothing of the site's reach, nor does a
    // lapsed session: the site answered.
    if (failure && failure->kind == FailureKind::unreadablePage) return;
    const bool out = failure && failure->kind != FailureKind::sessionLapsed && isSiteWide(*failure);
    const bool wasOut = failureNow().has_value();
    failureNow() = out ? failure : std::nullopt;
    if (wasOut != out) NotificationCenter::defaultCenter().post(kSiteReachChangedNotification);
}

bool siteOutOfReach() { return failureNow().has_value(); }

std::optional<RequestFailure> siteFailure() { return failureNow(); }

void forgetSiteReach() { failureNow().reset(); }

}  // namespace site
