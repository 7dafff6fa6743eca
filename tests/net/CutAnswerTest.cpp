#include "EventLoop.h"
#include "FakeCertificate.h"
#include "FakeRawServer.h"
#include "platform/net/HttpSession.h"
#include "platform/net/UrlSession.h"

#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using net::HttpRequest;
using net::HttpResponse;
using testkit::Coding;
using testkit::Framing;
using testkit::RawAnswer;

namespace {

HttpResponse fetch(HttpRequest request) {
    std::optional<HttpResponse> answer;
    net::HttpSession::defaultSession().request(std::move(request), [&](const HttpResponse& response) { answer = response; });
    EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(HttpResponse{});
}

HttpResponse fetchOnUrlSession(const std::string& url) {
    std::optional<HttpResponse> answer;
    net::UrlSession::shared().get(url, [&](const HttpResponse& response) { answer = response; });
    EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
    return answer.value_or(HttpResponse{});
}

// A list page of some kilobytes that compresses to a few dozen chunks.
std::string listPage() {
    std::string page = "<html><body><ul>\n";
    for (int i = 0; i < 300; ++i) {
        page += "<li data-id='s-" + std::to_string(i * 7919 % 1000) + "'>Título " + std::to_string(i * i % 997) +
                "</li>\n";
    }
    return page + "</ul></body></html>\n";
}

struct Cut {
    const char* where;
    std::optional<std::size_t> at;  // payload bytes sent; nullopt: the whole answer
    bool midChunk = false;
};

// Where an answer of this framing and coding can end early, besides the whole answer. A
// close-delimited plain body cut short is a shorter body by the rules of HTTP: nothing on the
// wire tells it apart, so it has no cut cases.
std::vector<Cut> cutsFor(Framing framing, Coding coding, std::size_t size, std::size_t chunkSize) {
    std::vector<Cut> cuts = {{"whole", std::nullopt}};
    const bool plain = coding == Coding::identity;
    if (!(framing == Framing::closeDelimited && plain)) {
        std::size_t middle = size / 2;
        if (middle % chunkSize == 0) ++middle;  // inside a chunk, not at its edge
        cuts.push_back({"in the body", middle, true});
    }
    if (framing == Framing::chunked) cuts.push_back({"at a chunk boundary", size / 2 / chunkSize * chunkSize});
    if (!plain) cuts.push_back({"in the encoding's end", size - 2});
    return cuts;
}

}  // namespace

// Every answer of the table is either the whole body or a failure: a cut answer never passes
// for a shorter whole one, whether its framing or only its encoding shows the cut.
TEST(CutAnswers, WholeAnswersArriveExactlyAndEveryCutOneFails) {
    testkit::FakeRawServer server;
    ASSERT_GT(server.port(), 0);
    const std::string text = listPage();
    int count = 0;
    for (Framing framing : {Framing::contentLength, Framing::chunked, Framing::closeDelimited}) {
        for (Coding coding : {Coding::identity, Coding::gzip, Coding::deflateZlib, Coding::deflateRaw}) {
            RawAnswer answer;
            answer.framing = framing;
            answer.coding = coding;
            answer.payload = testkit::encode(coding, text);
            ASSERT_GT(answer.payload.size(), 8 * answer.chunkSize);
            for (const Cut& cut : cutsFor(framing, coding, answer.payload.size(), answer.chunkSize)) {
                SCOPED_TRACE(std::string(name(framing)) + ", " + name(coding) + ", cut " + cut.where);
                answer.cutAt = cut.at;
                answer.midChunk = cut.midChunk;
                const std::string path = "/answer-" + std::to_string(++count);
                server.answer(path, answer.bytes());
                HttpResponse response = fetch(HttpRequest::get(server.url() + path));
                if (!cut.at) {
                    EXPECT_EQ(response.status, 200);
                    EXPECT_FALSE(response.failed()) << response.error.value_or("");
                    EXPECT_TRUE(response.body == text) << response.body.size() << " bytes";
                } else {
                    EXPECT_EQ(response.status, 0);
                    EXPECT_TRUE(response.failed());
                    EXPECT_EQ(response.body, "");
                    EXPECT_NE(response.error.value_or("").find("transfer broken after status 200"), std::string::npos)
                        << response.error.value_or("");
                }
            }
        }
    }
    EXPECT_EQ(count, 36);
    // The client asks only for what it decodes.
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].find("Accept-Encoding: gzip, deflate\r\n"), std::string::npos) << requests[0];

    // The URL session runs on the same transport.
    RawAnswer cut{Framing::closeDelimited, Coding::gzip, testkit::encode(Coding::gzip, text)};
    server.answer("/whole", cut.bytes());
    cut.cutAt = cut.payload.size() / 2;
    server.answer("/cut", cut.bytes());
    HttpResponse whole = fetchOnUrlSession(server.url() + "/whole");
    EXPECT_FALSE(whole.failed()) << whole.error.value_or("");
    EXPECT_TRUE(whole.body == text);
    HttpResponse broken = fetchOnUrlSession(server.url() + "/cut");
    EXPECT_TRUE(broken.failed());
    EXPECT_FALSE(broken.hasResponse());
}

// Encoded answers the client can or cannot make whole sense of.
TEST(CutAnswers, EncodedBodiesBeyondTheTable) {
    testkit::FakeRawServer server;
    ASSERT_GT(server.port(), 0);
    const std::string zeros(200000, '\0');
    struct Case {
        const char* name;
        RawAnswer answer;
        std::size_t maxBodyBytes;
        std::optional<std::string> body;  // nullopt: the answer fails
    };
    RawAnswer twoMembers{Framing::closeDelimited, Coding::gzip,
                         testkit::encode(Coding::gzip, "first ") + testkit::encode(Coding::gzip, "second")};
    RawAnswer brotli{Framing::contentLength, Coding::identity, "\x0b\x02\x80hello\x03"};
    brotli.extraHeader = "Content-Encoding: br";
    RawAnswer empty{Framing::contentLength, Coding::gzip, ""};
    RawAnswer emptyUnframed{Framing::closeDelimited, Coding::gzip, ""};
    const Case cases[] = {
        {"gzip members one after the other", twoMembers, 0, "first second"},
        {"a coding the client did not ask for", brotli, 0, std::nullopt},
        {"an empty gzip body under Content-Length: 0", empty, 0, ""},
        {"a gzip body closed before its first byte", emptyUnframed, 0, std::nullopt},
        {"within the limit once decoded", {Framing::chunked, Coding::gzip, testkit::encode(Coding::gzip, zeros)},
         zeros.size(), zeros},
        {"past the limit once decoded", {Framing::chunked, Coding::gzip, testkit::encode(Coding::gzip, zeros)},
         zeros.size() - 1, std::nullopt},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/case-" + std::to_string(++count);
        server.answer(path, c.answer.bytes());
        HttpRequest request = HttpRequest::get(server.url() + path);
        request.maxBodyBytes = c.maxBodyBytes;
        HttpResponse response = fetch(request);
        EXPECT_EQ(response.failed(), !c.body) << response.error.value_or("");
        EXPECT_EQ(response.hasResponse(), c.body.has_value());
        EXPECT_TRUE(response.body == c.body.value_or("")) << response.body.size() << " bytes";
    }
}

TEST(CutAnswers, AServerWhoseCertificateNobodySignedIsNoAnswer) {
    QTemporaryDir dir;
    const auto& fake = testkit::FakeCertificate::shared();
    const std::string certificate = dir.filePath("cert.pem").toStdString();
    const std::string key = dir.filePath("key.pem").toStdString();
    std::ofstream(certificate) << fake.certificate.toPem().toStdString();
    std::ofstream(key) << fake.key.toPem().toStdString();
    httplib::SSLServer server(certificate.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("secret", "text/plain"); });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    HttpResponse response = fetch(HttpRequest::get("https://127.0.0.1:" + std::to_string(port) + "/"));
    server.stop();
    thread.join();
    EXPECT_FALSE(response.hasResponse());
    EXPECT_TRUE(response.failed());
    EXPECT_EQ(response.body, "");
}
