/*
 * Drives the test HTTP fake through a real httplib client: pattern routes, a redirect, a handler
 * that reads a form field and sets a cookie, a 404 for an unknown path, and a later registration
 * of the same pattern taking over from the first. The server records each request it gets, and the
 * record can be queried by path.
 */
#include "FakeServer.h"

#include <gtest/gtest.h>

// The fakes every other test leans on: routes, overrides, redirects and the request record.
TEST(FakeServer, AnswersRoutesAndRecordsRequests) {
    testkit::FakeServer server;
    server.text("GET", "/page/\\d+", "<p>uno</p>");
    server.redirect("/go", "/page/1");
    server.route("POST", "/form", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Set-Cookie", "session=abc; Path=/");
        res.set_content("got " + req.get_param_value("q"), "text/plain");
    });

    httplib::Client client("127.0.0.1", server.port());
    // The query string does not stop the \d+ pattern from matching the path, and it is kept in the
    // recorded target.
    auto page = client.Get("/page/7?x=1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->body, "<p>uno</p>");

    // The client follows no redirects unless told to, so the 302 itself comes back here.
    auto redirected = client.Get("/go");
    ASSERT_TRUE(redirected);
    EXPECT_EQ(redirected->status, 302);
    EXPECT_EQ(redirected->get_header_value("Location"), "/page/1");

    auto posted = client.Post("/form", "q=hola", "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->body, "got hola");
    EXPECT_EQ(posted->get_header_value("Set-Cookie"), "session=abc; Path=/");

    EXPECT_EQ(client.Get("/missing")->status, 404);

    server.text("GET", "/page/\\d+", "override", "text/plain", 500);  // latest route wins
    EXPECT_EQ(client.Get("/page/1")->status, 500);

    // requestsTo matches the path alone, so "/page/7" finds the request sent as "/page/7?x=1".
    auto record = server.requestsTo("/page/7");
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].target, "/page/7?x=1");
    EXPECT_EQ(record[0].param("x"), "1");
    EXPECT_EQ(server.requestsTo("/form")[0].body, "q=hola");
    // Five requests in all: /page/7, /go, /form, /missing and /page/1, so the unmatched one is
    // recorded too.
    EXPECT_EQ(server.requests().size(), 5u);
}
