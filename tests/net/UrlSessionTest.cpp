/*
 * Runs GETs through the shared UrlSession against a local fake server and checks the final and
 * first addresses, the status and the thread the completion ran on. The completion arrives on the
 * session's thread, so fetch guards the result with a mutex while the test thread polls for it.
 */
#include "EventLoop.h"
#include "FakeServer.h"
#include "platform/net/http/UrlSession.h"

#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

using net::HttpResponse;
using net::UrlSession;

namespace {

struct Outcome {
    HttpResponse response;
    // The thread the completion ran on, compared with the session's own thread.
    QThread* thread = nullptr;
};

// Runs a GET on the shared URL session and waits for its completion, which comes on the
// session's thread.
Outcome fetch(const std::string& url) {
    std::mutex mutex;
    std::optional<Outcome> outcome;
    UrlSession::shared().get(url, [&](const HttpResponse& response) {
        std::lock_guard lock(mutex);
        outcome = Outcome{response, QThread::currentThread()};
    });
    EXPECT_TRUE(testkit::waitUntil([&] {
        std::lock_guard lock(mutex);
        return outcome.has_value();
    }));
    // Locked again because each poll releases the mutex before the completion may write.
    std::lock_guard lock(mutex);
    return outcome.value_or(Outcome{});
}

}  // namespace

TEST(UrlSession, FollowsARedirectChainToTheFinalAddressOnItsOwnThread) {
    testkit::FakeServer server;
    // A chain mixing absolute and relative Locations and 302, 301 and 307, giving four requests:
    // the start, two hops and the page.
    server.redirect("/go/abc", server.url() + "/hop1", 302);
    server.redirect("/hop1", "/hop2", 301);
    server.redirect("/hop2", server.url() + "/video/page?x=1", 307);
    server.text("GET", "/video/page", "host page");
    Outcome outcome = fetch(server.url() + "/go/abc");
    EXPECT_EQ(outcome.response.status, 200);
    EXPECT_FALSE(outcome.response.failed());
    EXPECT_EQ(outcome.response.url, server.url() + "/video/page?x=1");
    EXPECT_EQ(outcome.response.requestUrl, server.url() + "/go/abc");
    EXPECT_EQ(outcome.thread, UrlSession::shared().thread());
    EXPECT_NE(outcome.thread, QThread::currentThread());
    EXPECT_EQ(server.requests().size(), 4u);
}

TEST(UrlSession, AChainEndingOnAnErrorStatusStillGivesItsAddress) {
    testkit::FakeServer server;
    // The chain ends on a 404, which still counts as an answer and not a failure, and it keeps the
    // final address.
    server.redirect("/go/1", "/gone");
    Outcome outcome = fetch(server.url() + "/go/1");
    EXPECT_EQ(outcome.response.status, 404);
    EXPECT_FALSE(outcome.response.failed());
    EXPECT_EQ(outcome.response.url, server.url() + "/gone");

    outcome = fetch(server.url() + "/plain-404");
    EXPECT_EQ(outcome.response.status, 404);
    EXPECT_EQ(outcome.response.url, server.url() + "/plain-404");
}

TEST(UrlSession, NoResponseIsAFailureOnTheSessionThread) {
    std::string closed;
    {
        // The server goes away at the end of this scope, so its port no longer answers.
        testkit::FakeServer gone;
        closed = gone.url() + "/go/1";
    }
    // A closed port and an address with a raw space: neither gives a response or a final address.
    for (const std::string& address : {closed, std::string("http://127.0.0.1:1/with space")}) {
        SCOPED_TRACE(address);
        Outcome outcome = fetch(address);
        EXPECT_TRUE(outcome.response.failed());
        EXPECT_FALSE(outcome.response.hasResponse());
        EXPECT_EQ(outcome.response.url, "");
        EXPECT_EQ(outcome.thread, UrlSession::shared().thread());
    }
}
