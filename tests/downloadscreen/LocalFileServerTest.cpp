#include "FakeFileHost.h"
#include "platform/media/server/LocalFileServer.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
