#include "EventLoop.h"
#include "FakeCertificate.h"
#include "FakeFileHost.h"
#include "FakeRawServer.h"
#include "FakeServer.h"
#include "PeakMemory.h"
#include "platform/net/http/ContentDecoder.h"
#include "platform/net/http/HttpHop.h"
#include "platform/net/http/HttpSession.h"
#include "platform/net/http/UrlSession.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using net::HttpRequest;
using net::HttpResponse;
using testkit::Coding;
using testkit::Framing;
using testkit::RawAnswer;

namespace {

// Decoding the larger bombs takes seconds of CPU; on a loaded machine they may take far longer,
// so the waits are generous, and the answer lives in shared state: a completion that lands after
// a wait gave up writes into it, never into a finished caller's frame.
constexpr std::chrono::seconds kAnswerWait{120};

struct AnswerSlot {
    std::mutex mutex;
    std::optional<HttpResponse> answer;
};

HttpResponse awaitAnswer(const std::shared_ptr<AnswerSlot>& slot) {
    EXPECT_TRUE(testkit::waitUntil(
        [&] {
            std::lock_guard lock(slot->mutex);
            return slot->answer.has_value();
        },
        kAnswerWait));
    std::lock_guard lock(slot->mutex);
    return slot->answer.value_or(HttpResponse{});
}

HttpResponse fetch(HttpRequest request) {
    auto slot = std::make_shared<AnswerSlot>();
    net::HttpSession::defaultSession().request(std::move(request), [slot](const HttpResponse& response) {
        std::lock_guard lock(slot->mutex);
        slot->answer = response;
    });
    return awaitAnswer(slot);
}

// The completion comes on the session's own thread.
HttpResponse fetchOnUrlSession(const std::string& url) {
    auto slot = std::make_shared<AnswerSlot>();
    net::UrlSession::shared().get(url, [slot](const HttpResponse& response) {
        std::lock_guard lock(slot->mutex);
        slot->answer = response;
    });
    return awaitAnswer(slot);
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
        {"gzip members one after the other", twoMembers, net::kDefaultMaxBodyBytes, "first second"},
        {"a coding the client did not ask for", brotli, net::kDefaultMaxBodyBytes, std::nullopt},
        {"an empty gzip body under Content-Length: 0", empty, net::kDefaultMaxBodyBytes, ""},
        {"a gzip body closed before its first byte", emptyUnframed, net::kDefaultMaxBodyBytes, std::nullopt},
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

// Without a bound of its own, every answer of both sessions is bounded by the default:
// announced, on the wire and decoded. Past it the answer fails with nothing of it kept, and a
// compression bomb costs no more memory than the bound; an answer up to the bound arrives whole.
TEST(CutAnswers, TheDefaultBoundHoldsOnBothSessions) {
    testkit::FakeRawServer server;
    ASSERT_GT(server.port(), 0);
    constexpr std::size_t kBound = net::kDefaultMaxBodyBytes;
    const std::string pattern = testkit::patternBytes(std::size_t{8} << 20);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> body;  // nullopt: too large
        bool measured = false;            // peak memory growth checked
    };
    std::vector<Case> cases;
    cases.push_back({"a gzip bomb: 512 MiB of zeros in half a MiB",
                     RawAnswer{Framing::contentLength, Coding::gzip, testkit::gzipOfZeros(std::size_t{512} << 20)}.bytes(),
                     std::nullopt, true});
    cases.push_back({"decodes to one byte past the bound",
                     RawAnswer{Framing::chunked, Coding::gzip, testkit::gzipOfZeros(kBound + 1)}.bytes(), std::nullopt});
    cases.push_back({"announced past the bound",
                     "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBound + 1) + "\r\nConnection: close\r\n\r\nabc",
                     std::nullopt});
    cases.push_back({"sent past the bound, close-delimited",
                     RawAnswer{Framing::closeDelimited, Coding::identity, std::string(kBound + 1, 'x')}.bytes(), std::nullopt});
    cases.push_back({"decodes to exactly the bound",
                     RawAnswer{Framing::chunked, Coding::gzip, testkit::gzipOfZeros(kBound)}.bytes(), std::string(kBound, '\0')});
    cases.push_back({"8 MiB as sent", RawAnswer{Framing::contentLength, Coding::identity, pattern}.bytes(), pattern});
    cases.push_back({"8 MiB gzipped, chunked",
                     RawAnswer{Framing::chunked, Coding::gzip, testkit::encode(Coding::gzip, pattern)}.bytes(), pattern});

    const std::string tooLarge = "answer larger than " + std::to_string(kBound) + " bytes";
    int count = 0;
    for (const Case& c : cases) {
        const std::string path = "/bound-" + std::to_string(++count);
        server.answer(path, c.bytes);
        for (const bool urlSession : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (urlSession ? ", URL session" : ", HTTP session"));
            testkit::PeakGrowth peak;
            HttpResponse response = urlSession ? fetchOnUrlSession(server.url() + path)
                                               : fetch(HttpRequest::get(server.url() + path));
            if (c.measured) { EXPECT_LT(peak.mebibytes(), 100.0); }
            if (c.body) {
                EXPECT_EQ(response.status, 200);
                EXPECT_FALSE(response.failed()) << response.error.value_or("");
                EXPECT_TRUE(response.body == *c.body) << response.body.size() << " bytes";
            } else {
                EXPECT_FALSE(response.hasResponse());
                EXPECT_EQ(response.error.value_or(""), tooLarge);
                EXPECT_TRUE(response.body.empty()) << response.body.size() << " bytes";
            }
        }
    }
}

// A message whose repeated Content-Length fields disagree does not say where its body ends: it
// is no answer, whichever length the bytes sent would fit. Equal repeated values are one length.
TEST(CutAnswers, RepeatedContentLengthsMustAgree) {
    testkit::FakeRawServer server;
    ASSERT_GT(server.port(), 0);
    const std::string body = "0123456789";
    struct Case {
        const char* name;
        std::string fields;
        bool whole;
    };
    const Case cases[] = {
        {"20 then 10", "Content-Length: 20\r\nContent-Length: 10\r\n", false},
        {"10 then 20", "Content-Length: 10\r\nContent-Length: 20\r\n", false},
        {"one field of 20 and 10", "Content-Length: 20, 10\r\n", false},
        {"10 then 10", "Content-Length: 10\r\nContent-Length: 10\r\n", true},
        {"one field of 10 and 10", "Content-Length: 10, 10\r\n", true},
        {"10 then 010", "Content-Length: 10\r\nContent-Length: 010\r\n", true},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/length-" + std::to_string(++count);
        server.answer(path, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + c.fields + "Connection: close\r\n\r\n" + body);
        HttpResponse response = fetch(HttpRequest::get(server.url() + path));
        EXPECT_EQ(response.hasResponse(), c.whole);
        EXPECT_EQ(response.failed(), !c.whole) << response.error.value_or("");
        EXPECT_EQ(response.body, c.whole ? body : "");
        if (!c.whole) { EXPECT_NE(response.error.value_or("").find("differing Content-Length"), std::string::npos); }
    }

    // A redirect that cannot say where it ends is not followed either.
    server.answer("/moved", "HTTP/1.1 302 Found\r\nLocation: /target\r\nContent-Length: 0\r\nContent-Length: 5\r\n"
                            "Connection: close\r\n\r\n");
    server.answer("/target", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    HttpResponse response = fetch(HttpRequest::get(server.url() + "/moved"));
    EXPECT_FALSE(response.hasResponse());
    EXPECT_TRUE(response.failed());
    for (const std::string& head : server.requests()) EXPECT_EQ(head.find("GET /target"), std::string::npos);
}

namespace {

// What the decoder makes of `body` fed in the pieces that `cuts` (ascending offsets) make of it,
// judged as the client judges a body: every piece decodes and the stream is complete at the end.
std::optional<std::string> decodeInPieces(net::detail::ContentCoding coding, std::string_view body,
                                          const std::vector<std::size_t>& cuts) {
    net::detail::ContentDecoder decoder(coding);
    std::string out;
    std::size_t from = 0;
    std::vector<std::size_t> ends = cuts;
    ends.push_back(body.size());
    for (std::size_t end : ends) {
        if (decoder.feed(body.substr(from, end - from), out) != net::detail::ContentDecoder::Result::ok) return std::nullopt;
        from = end;
    }
    if (!decoder.complete()) return std::nullopt;
    return out;
}

}  // namespace

// Bytes after the end of the encoded stream get one verdict however the body is split into
// pieces: a next gzip member is decoded, anything else (and all that follows it) is ignored.
TEST(CutAnswers, BytesAfterTheEncodedEndHaveOneVerdictInEverySplit) {
    using net::detail::ContentCoding;
    const std::string first = testkit::encode(Coding::gzip, "first ");
    const std::string second = testkit::encode(Coding::gzip, "second");
    struct Case {
        const char* name;
        ContentCoding coding;
        std::string body;
        std::optional<std::string> decoded;  // nullopt: the body fails
    };
    const Case cases[] = {
        {"a next member", ContentCoding::gzip, first + second, "first second"},
        {"a zero, then the first magic byte", ContentCoding::gzip, first + std::string("\0\x1f", 2), "first "},
        {"the first magic byte alone", ContentCoding::gzip, first + "\x1f", "first "},
        {"text", ContentCoding::gzip, first + "<html>", "first "},
        {"a member after other bytes", ContentCoding::gzip, first + std::string("\0", 1) + second, "first "},
        {"a next member cut after its magic", ContentCoding::gzip, first + "\x1f\x8b", std::nullopt},
        {"a next member cut in its data", ContentCoding::gzip, first + second.substr(0, second.size() - 5), std::nullopt},
        {"the magic, then no gzip header", ContentCoding::gzip, first + std::string("\x1f\x8b\0\0", 4), std::nullopt},
        {"a gzip member after a deflate stream", ContentCoding::deflate, testkit::encode(Coding::deflateZlib, "first ") + second,
         "first "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(decodeInPieces(c.coding, c.body, {}), c.decoded);
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < c.body.size(); ++i) everyByte.push_back(i);
        EXPECT_EQ(decodeInPieces(c.coding, c.body, everyByte), c.decoded) << "a byte at a time";
        for (std::size_t i = 0; i <= c.body.size(); ++i) {
            for (std::size_t j = i; j <= c.body.size(); ++j) {
                ASSERT_EQ(decodeInPieces(c.coding, c.body, {i, j}), c.decoded) << "pieces end at " << i << " and " << j;
            }
        }
    }

    // The same verdicts through the client.
    testkit::FakeRawServer server;
    ASSERT_GT(server.port(), 0);
    server.answer("/padded", RawAnswer{Framing::contentLength, Coding::gzip, first + std::string("\0\x1f", 2)}.bytes());
    server.answer("/cut-member", RawAnswer{Framing::contentLength, Coding::gzip, first + "\x1f\x8b"}.bytes());
    HttpResponse padded = fetch(HttpRequest::get(server.url() + "/padded"));
    EXPECT_FALSE(padded.failed()) << padded.error.value_or("");
    EXPECT_EQ(padded.body, "first ");
    HttpResponse cutMember = fetch(HttpRequest::get(server.url() + "/cut-member"));
    EXPECT_TRUE(cutMember.failed());
    EXPECT_FALSE(cutMember.hasResponse());
}

namespace {

// CPU time the calling thread has used.
std::chrono::microseconds threadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) +
           std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(now.tv_nsec));
}

// The same for the URL session's thread, read on that thread.
std::chrono::microseconds urlSessionCpuTime() {
    std::chrono::microseconds used{};
    QMetaObject::invokeMethod(
        QAbstractEventDispatcher::instance(net::UrlSession::shared().thread()), [&] { used = threadCpuTime(); },
        Qt::BlockingQueuedConnection);
    return used;
}

// Fetches `url` on either session while this thread waits in an event loop that sleeps until
// something happens (no polling), so the CPU time either thread uses in the meantime is the
// work the request gave it.
HttpResponse fetchIdly(const std::string& url, bool urlSession) {
    QEventLoop loop;
    std::mutex mutex;
    std::optional<HttpResponse> answer;
    auto done = [&](const HttpResponse& response) {
        std::lock_guard lock(mutex);
        answer = response;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    };
    if (urlSession) net::UrlSession::shared().get(url, done);
    else net::HttpSession::defaultSession().get(url, done);
    QTimer::singleShot(std::chrono::seconds(20), &loop, &QEventLoop::quit);
    loop.exec();
    std::lock_guard lock(mutex);
    EXPECT_TRUE(answer.has_value()) << "no answer within 20 s";
    return answer.value_or(HttpResponse{});
}

// A 200 whose head has `fields` field lines: distinct short names, "X-Twice" given twice.
std::string answerWithFields(std::size_t fields) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\nX-Twice: a\r\nX-Twice: b\r\n";
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (std::size_t n = 4; n < fields; ++n) {
        std::string name = "f";
        for (std::size_t rest = n; rest > 0; rest /= 36) name += kDigits[rest % 36];
        head += name + ":\r\n";
    }
    return head + "\r\nok";
}

}  // namespace

// A head of many fields is read in time linear in its size and refused past the bound, like an
// oversized head, on the thread that reads it (the GUI thread for the HTTP session) without
// holding that thread; a head at the bound is read whole, repeated fields joined.
TEST(CutAnswers, AHeadOfManyFieldsIsRefusedWithoutHoldingTheThreadThatReadsIt) {
    testkit::FakeRawServer server;
    ASSERT_GT(server.port(), 0);
    struct Case {
        const char* name;
        std::size_t fields;
        bool whole;
    };
    const Case cases[] = {
        {"at the bound", net::detail::kMaxHeadFields, true},
        {"one past the bound", net::detail::kMaxHeadFields + 1, false},
        {"40,000 fields", 40000, false},
    };
    const std::string refused = "more than " + std::to_string(net::detail::kMaxHeadFields) + " fields";
    int count = 0;
    for (const Case& c : cases) {
        const std::string path = "/fields-" + std::to_string(++count);
        server.answer(path, answerWithFields(c.fields));
        for (const bool urlSession : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (urlSession ? ", URL session" : ", HTTP session"));
            const auto before = urlSession ? urlSessionCpuTime() : threadCpuTime();
            HttpResponse response = fetchIdly(server.url() + path, urlSession);
            const auto used = (urlSession ? urlSessionCpuTime() : threadCpuTime()) - before;
            // The CPU time the reading thread spent, not the time on the clock, so a busy
            // machine does not count; an unbounded, quadratic read of 40,000 fields takes seconds.
            EXPECT_LT(used, std::chrono::milliseconds(100)) << used.count() << " µs";
            if (c.whole) {
                EXPECT_EQ(response.status, 200);
                EXPECT_EQ(response.body, "ok");
                EXPECT_EQ(response.header("X-Twice"), "a, b");
                EXPECT_EQ(response.headers.size(), c.fields - 1);
            } else {
                EXPECT_FALSE(response.hasResponse());
                EXPECT_NE(response.error.value_or("").find(refused), std::string::npos) << response.error.value_or("");
            }
        }
    }
}

namespace {

// Answers with `bytes` bytes under their Content-Length, one every `pause`.
testkit::FakeServer::Handler dripping(std::size_t bytes, std::chrono::milliseconds pause) {
    return [bytes, pause](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(bytes, "text/plain", [pause](size_t, size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(pause);
            return sink.write("d", 1);
        });
    };
}

}  // namespace

// A peer that drips its answer, never idle for as long as the time-out, cannot keep a request
// past its deadline: the request then fails as a cut transfer does, also when part of the time
// went on a redirect before it. Within the deadline the same answers arrive whole.
TEST(CutAnswers, ADrippingAnswerFailsAtTheRequestsDeadline) {
    testkit::FakeServer server;
    const std::chrono::milliseconds pause(50);
    server.route("GET", "/drip-10", dripping(10, pause));
    server.route("GET", "/drip-14", dripping(14, pause));
    server.route("GET", "/drip-60", dripping(60, pause));
    server.route("GET", "/late-redirect", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        res.status = 302;
        res.set_header("Location", "/drip-14");
    });
    struct Case {
        const char* name;
        const char* path;
        std::chrono::milliseconds deadline;
        std::size_t whole;  // bytes of the whole answer; 0: fails
    };
    const Case cases[] = {
        {"3 s of drops, 1 s deadline", "/drip-60", std::chrono::seconds(1), 0},
        {"0.5 s of drops, 10 s deadline", "/drip-10", std::chrono::seconds(10), 10},
        {"0.7 s redirect and 0.7 s of drops, 1 s deadline", "/late-redirect", std::chrono::seconds(1), 0},
        {"0.7 s redirect and 0.7 s of drops, 10 s deadline", "/late-redirect", std::chrono::seconds(10), 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request = HttpRequest::get(server.url() + c.path);
        request.deadline = c.deadline;
        HttpResponse response = fetch(request);
        if (c.whole > 0) {
            EXPECT_EQ(response.status, 200) << response.error.value_or("");
            EXPECT_EQ(response.body, std::string(c.whole, 'd'));
        } else {
            EXPECT_FALSE(response.hasResponse());
            EXPECT_TRUE(response.failed());
            EXPECT_TRUE(response.body.empty());
        }
    }
}
