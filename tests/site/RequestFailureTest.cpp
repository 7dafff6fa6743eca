// What a failed request to the site is called, from the wire up: the transfer's own failure
// (refused, unknown host, time limit, cut short), the status, and the page that came instead.

#include "EventLoop.h"
#include "FakeRawServer.h"
#include "FakeSite.h"

#include "platform/net/http/HttpSession.h"
#include "platform/net/http/TransferFailure.h"
#include "site/RequestFailure.h"
#include "site/SiteRequest.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using site::FailureKind;
using site::RequestFailure;

namespace {

// Sends one GET through the default session with the given deadline and waits up to 20 seconds; if
// no answer comes, a default HttpResponse is returned.
net::HttpResponse fetch(const std::string& url, std::chrono::milliseconds deadline = net::kPageDeadline) {
    std::optional<net::HttpResponse> answer;
    auto request = net::HttpRequest::get(url);
    request.deadline = deadline;
    net::HttpSession::defaultSession().request(std::move(request), [&](const net::HttpResponse& a) { answer = a; });
    EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }, 20s));
    return answer.value_or(net::HttpResponse{});
}

TEST(RequestFailureTest, EachWayARequestFailsHasItsNameAndMessage) {
    auto& site = testkit::FakeSite::shared();
    site.reset();
    site.serveText("/err500", "<html>oops</html>", 500);
    site.serveText("/err503", "<html>maintenance</html>", 503);
    site.serveText("/err404", "<html>missing</html>", 404);
    site.servePage("/lapsed", "login.html");
    site.servePage("/notice", "notice.html");
    site.serveText("/slow", "<html>late</html>");
    testkit::FakeRawServer raw;
    testkit::RawAnswer cut(testkit::Framing::contentLength, testkit::Coding::identity, std::string(4000, 'x'));
    // cutAt ends the bytes sent early, so the body arrives shorter than its length framing
    // promises.
    cut.cutAt = 100;
    raw.answer("/cut", cut.bytes());
    // A port nothing listens on: the connection is refused.
    std::string refusedUrl;
    {
        testkit::FakeRawServer gone;
        refusedUrl = gone.url() + "/page";
    }

    struct Case {
        std::string name;
        std::function<net::HttpResponse()> answer;
        RequestFailure expected;
        std::string message;
    };
    const std::vector<Case> cases{
        {"refused", [&] { return fetch(refusedUrl); }, {FailureKind::unreachable, 0},
         "No se puede conectar con la web. Comprueba tu conexi\u00f3n."},
        {"unknown host", [] { return fetch("http://no-such-host.invalid/page"); }, {FailureKind::unreachable, 0},
         "No se puede conectar con la web. Comprueba tu conexi\u00f3n."},
        {"time limit",
         [&] {
             // Closing the site's pages holds the answer past the 300 ms deadline; they are
             // reopened before returning, so later cases get answers.
             site.pages().close();
             auto answer = fetch(site.url() + "/slow", 300ms);
             site.pages().open();
             return answer;
         },
         {FailureKind::timedOut, 0}, "La web no ha respondido a tiempo. Int\u00e9ntalo de nuevo."},
        {"500", [&] { return fetch(site.url() + "/err500"); }, {FailureKind::siteError, 500},
         "La web no responde ahora (error 500)."},
        {"503", [&] { return fetch(site.url() + "/err503"); }, {FailureKind::siteError, 503},
         "La web no responde ahora (error 503)."},
        {"404", [&] { return fetch(site.url() + "/err404"); }, {FailureKind::siteError, 404},
         "La web ha respondido con un error (error 404)."},
        {"cut short", [&] { return fetch(raw.url() + "/cut"); }, {FailureKind::unreadablePage, 0},
         "La web ha enviado una p\u00e1gina que no se puede leer."},
        {"login form", [&] { return fetch(site.url() + "/lapsed"); }, {FailureKind::sessionLapsed, 0},
         "Tu sesi\u00f3n en la web ha caducado. Vuelve a iniciar sesi\u00f3n."},
        {"notice", [&] { return fetch(site.url() + "/notice"); }, {FailureKind::unreadablePage, 0},
         "La web ha enviado una p\u00e1gina que no se puede leer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const net::HttpResponse answer = c.answer();
        // The same call classifies every case, whether a transfer failure, a status or the page
        // that came back; statuses 500 and 503 share one message, 404 gets another, each with its
        // number filled in.
        const RequestFailure failure = site::refusedPageFailure(answer);
        EXPECT_EQ(failure.kind, c.expected.kind);
        EXPECT_EQ(failure.status, c.expected.status);
        EXPECT_EQ(site::failureMessage(failure), c.message);
    }

    // A page that came whole with status 200 is no failure of the transfer or the status.
    site.serveText("/fine", "<html>fine</html>");
    // A whole 200 page gives no failure, so only failed answers produce a RequestFailure.
    EXPECT_FALSE(site::answerFailure(fetch(site.url() + "/fine")));
}

// On the way through the site to a video host, only the site's own failure is the site's: a
// host that cannot be reached after the site's redirect is that host's.
TEST(RequestFailureTest, ARedirectFailsAsTheSitesOnlyWhereTheSiteFailed) {
    auto& site = testkit::FakeSite::shared();
    site.reset();
    std::string goneHost;
    {
        testkit::FakeRawServer gone;
        goneHost = gone.url();
    }
    site.server().route("GET", "/ir/1", [goneHost](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        // The redirect points at the closed server, with a token in its query, so the second hop
        // fails after the site has answered.
        res.set_header("Location", goneHost + "/video/1?token=zq-secret");
    });
    site.serveText("/ir/2", "<html>down</html>", 502);

    auto pastTheSite = fetch(site.url() + "/ir/1");
    // The transfer follows the redirect and fails at the gone host, so the failure and its address
    // belong to that host.
    EXPECT_EQ(net::transferFailure(pastTheSite), net::TransferFailure::unreachable);
    EXPECT_EQ(net::failedAddress(pastTheSite), goneHost);
    // Failure texts reach the console: the token in the address stays out of them.
    ASSERT_TRUE(pastTheSite.error);
    EXPECT_EQ(pastTheSite.error->find("zq-secret"), std::string::npos) << *pastTheSite.error;
    EXPECT_EQ(pastTheSite.error->find("/video/1"), std::string::npos) << *pastTheSite.error;
    // Empty, because the site's own hop answered; the failure is charged to the host.
    EXPECT_FALSE(site::siteHopFailure(pastTheSite));

    // A 502 from the site itself is the site's failure, with its status kept.
    auto atTheSite = site::siteHopFailure(fetch(site.url() + "/ir/2"));
    ASSERT_TRUE(atTheSite);
    EXPECT_EQ(atTheSite->kind, FailureKind::siteError);
    EXPECT_EQ(atTheSite->status, 502);

    site.setDown(true);
    // With the site down the first hop fails, so the failure is the site's and is reported as
    // unreachable.
    auto down = site::siteHopFailure(fetch(site.url() + "/ir/1"));
    site.setDown(false);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->kind, FailureKind::unreachable);
}

}  // namespace
