/*
 * Tests the server notice check against testkit::FakeNoticeService. It covers which answers show
 * an alert, and how the show-once marker stored under kNoticeMarkerKey stops a repeat for the same
 * version and code. It also covers what the OK button opens, and the helpers noticeMarker and
 * noticeToShow. The fixture's check sets the fake's answer and calls checkServerNotice. It then
 * waits until the fake has recorded one more version request, and pumps the loop so the reply is
 * handled before the test looks for an alert. The version sent is "1.2" because ShellTest sets
 * that short version string.
 */
#include "ShellTest.h"
#include "screens/ServerNotice.h"

#include <gtest/gtest.h>

namespace {

using testkit::FakeNoticeService;

class Notice : public ShellTest {
protected:
    // Runs a check against the fake service's answer and waits until its request has answered.
    void check(const std::string& body, int status = 200) {
        FakeNoticeService::shared().setAnswer(body, status);
        // The fake keeps every earlier request. Counting them first lets the wait tell when this
        // call's request has arrived.
        const auto before = FakeNoticeService::shared().versionsAsked().size();
        checkServerNotice();
        ASSERT_TRUE(testkit::waitUntil([&] { return FakeNoticeService::shared().versionsAsked().size() > before; }));
        // The fake records the request before the app has handled the reply. This pump gives the
        // reply time to reach the app and raise or skip the alert.
        testkit::pumpFor(std::chrono::milliseconds(60));
    }
    std::optional<std::string> marker() const { return UserDefaults::standard().string(kNoticeMarkerKey); }
    // The notice's alert once it is on screen (the answer may come late on a busy machine).
    static std::shared_ptr<ui::AlertView> shownAlert() {
        // The result of waitUntil is ignored. If no alert ever appears, this returns nullptr and
        // the caller's ASSERT_NE fails.
        testkit::waitUntil([] { return topAlert() != nullptr; });
        return topAlert();
    }
};

const char* kShowOnce = R"({"show": true, "show_once": true, "code": "5", "message": "Aviso de prueba"})";

}  // namespace

// Showing the alert stores nothing. Pressing "Cancelar" stores noticeMarker("1.2", "5"), after
// which the same answer shows nothing. A new code is shown again, and show_once false is shown
// every time.
TEST_F(Notice, ShowOnceNoticeIsShownUntilAnsweredForThatVersionAndCode) {
    check(kShowOnce);
    EXPECT_EQ(FakeNoticeService::shared().versionsAsked().back(), "1.2");
    auto alert = shownAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "IMPORTANTE");
    EXPECT_EQ(alert->subtitle(), "Aviso de prueba");
    EXPECT_EQ(alert->style(), ui::AlertViewStyle::notice);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"OK", "Cancelar"}));
    // No marker yet: the marker is written only when a button is pressed, not when the alert
    // appears.
    EXPECT_FALSE(marker());
    ASSERT_TRUE(alert->pressButton("Cancelar"));
    EXPECT_FALSE(alert->isShowing());
    EXPECT_EQ(marker(), noticeMarker("1.2", "5"));

    check(kShowOnce);
    EXPECT_EQ(topAlert(), nullptr);

    // Another code is another notice.
    check(R"({"show": true, "show_once": true, "code": "6", "message": "Otro"})");
    ASSERT_NE(shownAlert(), nullptr);
    topAlert()->pressButton("Cancelar");
    EXPECT_EQ(marker(), noticeMarker("1.2", "6"));

    // Not show-once: shown whatever the marker.
    for (int i = 0; i < 2; ++i) {
        // With show_once false the stored marker for code 6 is ignored, so the alert appears on
        // both passes.
        check(R"({"show": true, "show_once": false, "code": "6", "message": "Siempre"})");
        ASSERT_NE(shownAlert(), nullptr);
        topAlert()->pressButton("Cancelar");
    }
}

TEST_F(Notice, AnswersThatShowNothing) {
    // An alert appears only when "show" is the boolean true in a JSON object returned with status
    // 200. Numbers, strings, a missing key, an array, non-JSON, 404, 500, and bodies nested 100000
    // or 1000000 brackets deep must all be handled without any alert.
    const std::pair<std::string, int> answers[] = {
        {R"({"show": 1, "message": "numero"})", 200},
        {R"({"show": "true", "message": "texto"})", 200},
        {R"({"message": "sin show"})", 200},
        {R"({"show": false, "message": "apagado"})", 200},
        {R"(["show"])", 200},
        {"esto no es JSON", 200},
        {R"({"show": true, "message": "no encontrado"})", 404},
        {R"({"show": true, "message": "error"})", 500},
        {R"({"show": true, "message": "hondo", "x":)" + std::string(100000, '['), 200},
        {R"({"show": true, "message": "hondo", "x":)" + std::string(1000000, '[') + std::string(1000000, ']') + "}",
         200},
    };
    for (const auto& [body, status] : answers) {
        SCOPED_TRACE(body.substr(0, 60));
        check(body, status);
        EXPECT_EQ(topAlert(), nullptr);
    }
    // None of these answers may leave a marker behind.
    EXPECT_FALSE(marker());
}

TEST_F(Notice, OkOpensOnlyAWebAddressAndStoresTheMarker) {
    struct Case {
        const char* url;
        bool opens;
    } cases[] = {{"https://example.org/novedades", true}, {"", false}, {"file:///etc/passwd", false}, {"no es url", false}};
    // Each case gets a new code, and the marker is removed first, so every notice is new and its
    // alert appears.
    int code = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opened.clear();
        UserDefaults::standard().remove(kNoticeMarkerKey);
        const std::string codeText = std::to_string(++code);
        check(nlohmann::json{{"show", true}, {"show_once", true}, {"code", codeText}, {"message", "m"}, {"url", c.url}}.dump());
        ASSERT_NE(shownAlert(), nullptr);
        topAlert()->pressButton("OK");
        // The marker is stored after OK even when the address is not opened.
        EXPECT_TRUE(testkit::waitUntil([&] { return marker() == noticeMarker("1.2", codeText); }));
        // opened is filled by the URL opener that ShellTest installs. Only the https case may
        // reach it; empty, file and text values may not.
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        if (c.opens && !opened.empty()) {
            EXPECT_EQ(opened[0], QUrl(c.url));
        }
    }
}

TEST(NoticeMarker, VersionAndCodeStayApart) {
    // The separator keeps version and code apart: without it, "1.2"+"34" and "1.23"+"4" would both
    // read "1.234". With it they give "1.2|34" and "1.23|4".
    EXPECT_NE(noticeMarker("1.2", "34"), noticeMarker("1.23", "4"));
    EXPECT_EQ(noticeMarker("2.1", "7"), "2.1|7");
    const auto answer = Json::parse(R"({"show": true, "show_once": true, "code": "34"})");
    ASSERT_TRUE(answer);
    // A marker for the same version and code hides a show-once notice. A marker that differs only
    // in how the digits split does not.
    EXPECT_FALSE(noticeToShow(*answer, "1.2", noticeMarker("1.2", "34")));
    EXPECT_TRUE(noticeToShow(*answer, "1.2", noticeMarker("1.23", "4")));
    // Missing texts count as empty, a missing show_once as false.
    const auto bare = Json::parse(R"({"show": true, "code": 5, "message": 3})");
    // code 5 and message 3 are not strings, so both come back empty. The marker for code "" then
    // does not hide the notice, because show_once defaults to false.
    auto notice = noticeToShow(*bare, "1.2", noticeMarker("1.2", ""));
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->code, "");
    EXPECT_EQ(notice->message, "");
    EXPECT_FALSE(notice->showOnce);
}
