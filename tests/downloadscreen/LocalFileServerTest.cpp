#include "FakeFileHost.h"
#include "platform/media/server/LocalFileServer.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class LocalFileServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = std::filesystem::temp_directory_path() / ("trevanto-served-" + std::to_string(::getpid()) + ".mp4");
        body = testkit::patternBytes(1000);
        std::ofstream(file, std::ios::binary) << body;
    }
    void TearDown() override { std::filesystem::remove(file); }

    std::filesystem::path file;
    std::string body;
};

std::string pathOf(const std::string& url) { return url.substr(url.find('/', std::string("http://").size())); }

}  // namespace

TEST_F(LocalFileServerTest, AnswersTheRangeTableAtItsTokenPathOnly) {
    int started = 0;
    int stopped = 0;
    media::LocalFileServer server(file.string(), {[&](const auto&) { ++started; }, [&](const auto&) { ++stopped; }},
                                  "127.0.0.1");
    EXPECT_FALSE(server.url());
    ASSERT_TRUE(server.start(0));
    EXPECT_EQ(started, 1);
    const std::string url = *server.url();
    EXPECT_EQ(url.rfind("http://127.0.0.1:" + std::to_string(server.port()) + "/", 0), 0u) << url;
    const std::string path = pathOf(url);
    EXPECT_EQ(path.size(), 33u);

    httplib::Client client("127.0.0.1", server.port());
    struct Case {
        const char* range;
        int status;
        std::string contentRange;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"", 200, "", body},
        {"bytes=0-99", 206, "bytes 0-99/1000", body.substr(0, 100)},
        {"bytes=990-", 206, "bytes 990-999/1000", body.substr(990)},
        {"bytes=-10", 206, "bytes 990-999/1000", body.substr(990)},
        {"bytes=-5000", 206, "bytes 0-999/1000", body},
        {"bytes=500-99999", 206, "bytes 500-999/1000", body.substr(500)},
        {"bytes=999-999", 206, "bytes 999-999/1000", body.substr(999)},
        {"bytes=1000-", 416, "bytes */1000", ""},
        {"bytes=-0", 416, "bytes */1000", ""},
        // Ranges that make no sense are ignored: the whole file.
        {"bytes=4-2", 200, "", body},
        {"bytes=0-1,5-9", 200, "", body},
        {"bytes=x-5", 200, "", body},
        {"items=0-5", 200, "", body},
    };
    for (const Case& c : cases) {
        httplib::Headers headers;
        if (*c.range) headers.emplace("Range", c.range);
        auto answer = client.Get(path.c_str(), headers);
        ASSERT_TRUE(answer) << c.range;
        EXPECT_EQ(answer->status, c.status) << c.range;
        EXPECT_EQ(answer->get_header_value("Content-Range"), c.contentRange) << c.range;
        if (c.status != 416) {
            EXPECT_EQ(answer->body, c.body) << c.range;
            EXPECT_EQ(answer->get_header_value("Cache-Control"), "max-age=300");
        }
    }

    auto head = client.Head(path.c_str());
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Length"), "1000");
    EXPECT_TRUE(head->body.empty());

    for (const char* other : {"/", "/clip.mp4", "/../etc/passwd"}) {
        auto answer = client.Get(other);
        ASSERT_TRUE(answer) << other;
        EXPECT_EQ(answer->status, 404) << other;
    }

    server.stop();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(server.url());
    EXPECT_FALSE(httplib::Client("127.0.0.1", server.port()).Get(path.c_str()));
}

TEST_F(LocalFileServerTest, EachServerHasItsOwnTokenAndAFileThatWentAwayIs404) {
    media::LocalFileServer first(file.string(), {}, "127.0.0.1");
    media::LocalFileServer second(file.string(), {}, "127.0.0.1");
    ASSERT_TRUE(first.start(0));
    ASSERT_TRUE(second.start(0));
    EXPECT_NE(pathOf(*first.url()), pathOf(*second.url()));

    std::filesystem::remove(file);
    auto answer = httplib::Client("127.0.0.1", first.port()).Get(pathOf(*first.url()).c_str());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 404);
}

TEST_F(LocalFileServerTest, AServerStoppedAtOnceAfterItsStartStops) {
    // A stop that comes before the server's thread accepts must not be lost: the stop (and
    // the destructor) would then wait for that thread for ever.
    for (int round = 0; round < 50; ++round) {
        media::LocalFileServer server(file.string(), {}, "127.0.0.1");
        ASSERT_TRUE(server.start(0)) << round;
        server.stop();
        ASSERT_FALSE(server.isRunning()) << round;
    }
    media::LocalFileServer server(file.string(), {}, "127.0.0.1");
    ASSERT_TRUE(server.start(0));
    auto answer = httplib::Client("127.0.0.1", server.port()).Get(pathOf(*server.url()).c_str());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

TEST_F(LocalFileServerTest, OneConnectionCarriesSeveralRequestsAndStopEndsIdleConnections) {
    media::LocalFileServer server(file.string(), {}, "127.0.0.1");
    ASSERT_TRUE(server.start(0));
    const std::string path = pathOf(*server.url());
    const int peer = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    timeval limit{20, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    // Three requests sent at once on one connection; each is answered in turn.
    const std::string requests = "GET " + path + " HTTP/1.1\r\nHost: x\r\nRange: bytes=10-13\r\n\r\n" +
                                 "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n" +
                                 "HEAD /other HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_EQ(::send(peer, requests.data(), requests.size(), 0), static_cast<ssize_t>(requests.size()));
    std::string answers;
    char chunk[4096];
    while (answers.find("404 Not Found") == std::string::npos || answers.rfind("\r\n\r\n") < answers.find("404 Not Found")) {
        const ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
        ASSERT_GT(n, 0) << answers;
        answers.append(chunk, static_cast<std::size_t>(n));
    }
    const auto partial = answers.find("HTTP/1.1 206 Partial Content\r\n");
    const auto refused = answers.find("HTTP/1.1 405 Method Not Allowed\r\n");
    const auto missing = answers.find("HTTP/1.1 404 Not Found\r\n");
    ASSERT_EQ(partial, 0u) << answers;
    ASSERT_NE(refused, std::string::npos) << answers;
    ASSERT_NE(missing, std::string::npos) << answers;
    EXPECT_LT(refused, missing);
    const std::string first = answers.substr(0, refused);
    EXPECT_NE(first.find("Content-Range: bytes 10-13/1000\r\n"), std::string::npos) << first;
    EXPECT_EQ(first.substr(first.find("\r\n\r\n") + 4), body.substr(10, 4));

    // The connection stays open and idle; stopping the server ends it.
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_EQ(::recv(peer, chunk, sizeof chunk, 0), 0);
    ::close(peer);
}
