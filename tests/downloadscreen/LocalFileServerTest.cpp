#include "ChildTest.h"
#include "FakeFileHost.h"
#include "RawPeer.h"
#include "platform/media/server/LocalFileServer.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

// An end (or an answer) that comes at all comes at once; the bound leaves room for a loaded machine.
constexpr milliseconds kPrompt{2000};
const media::FileServerLimits kLimits;

std::string request(const std::string& path, const std::string& fields = {}, const std::string& version = "HTTP/1.1") {
    return "GET " + path + " " + version + "\r\nHost: x\r\n" + fields + "\r\n";
}

// Connects each socket to the server on 127.0.0.1 and sends it `get`.
bool connectAndAsk(const std::vector<int>& peers, std::uint16_t port, const std::string& get) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int peer : peers) {
        if (::connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
        ::send(peer, get.data(), get.size(), MSG_NOSIGNAL);
    }
    return true;
}

// Waits up to 5 s until each socket has an answer's head or has seen its connection end; gives
// how many were answered 200 and how many were closed with nothing sent.
std::pair<std::size_t, std::size_t> answeredAndRefused(const std::vector<int>& peers) {
    std::vector<std::string> received(peers.size());
    std::vector<bool> ended(peers.size());
    const auto deadline = Clock::now() + seconds(5);
    auto settled = [&](std::size_t i) { return ended[i] || received[i].find("\r\n\r\n") != std::string::npos; };
    for (;;) {
        std::vector<pollfd> waiting;
        std::vector<std::size_t> which;
        for (std::size_t i = 0; i < peers.size(); ++i) {
            if (settled(i)) continue;
            waiting.push_back(pollfd{peers[i], POLLIN, 0});
            which.push_back(i);
        }
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (waiting.empty() || left <= 0 || ::poll(waiting.data(), waiting.size(), static_cast<int>(left)) <= 0) break;
        for (std::size_t k = 0; k < waiting.size(); ++k) {
            if (!waiting[k].revents) continue;
            char chunk[4096];
            const ssize_t n = ::recv(waiting[k].fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) received[which[k]].append(chunk, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR)) ended[which[k]] = true;
        }
    }
    std::size_t answered = 0, refused = 0;
    for (std::size_t i = 0; i < peers.size(); ++i) {
        if (received[i].rfind("HTTP/1.1 200 OK\r\n", 0) == 0) ++answered;
        else if (received[i].empty() && ended[i]) ++refused;
    }
    return {answered, refused};
}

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

TEST_F(LocalFileServerTest, EveryAnswerOnAKeptConnectionLeavesWholeOnceWritten) {
    // The server holds an answer's head and body back while it writes them (TCP_CORK) and lets
    // them go once the answer is written. An answer whose end stayed held would still come, but
    // only at the kernel's ceiling of 200 ms: far more than all of these answers take together.
    media::LocalFileServer server(file.string(), {}, "127.0.0.1");
    ASSERT_TRUE(server.start(0));
    const std::string path = pathOf(*server.url());
    struct Case {
        const char* name;
        std::string bytes;
        const char* status;
        std::string ending;  // what comes last
    };
    const std::vector<Case> cases = {
        {"range", request(path, "Range: bytes=10-13\r\n"), "HTTP/1.1 206 ", "\r\n\r\n" + body.substr(10, 4)},
        {"whole", request(path), "HTTP/1.1 200 ", "\r\n\r\n" + body},
        {"head", "HEAD " + path + " HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 200 ", "\r\n\r\n"},
        {"other path", request("/other"), "HTTP/1.1 404 ", "\r\n\r\n"},
        {"other method", "POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 405 ", "\r\n\r\n"},
        {"past the end", request(path, "Range: bytes=1000-\r\n"), "HTTP/1.1 416 ", "\r\n\r\n"},
    };
    constexpr int kRounds = 8;
    const milliseconds heldAnswers = kRounds * static_cast<int>(cases.size()) * milliseconds(200);
    testkit::RawPeer peer(server.port());
    ASSERT_TRUE(peer.connected());
    const auto started = Clock::now();
    for (int round = 0; round < kRounds; ++round) {
        for (const Case& c : cases) {
            // Each request goes once the answer before it has come whole, on the same connection.
            const std::size_t from = peer.received().size();
            ASSERT_TRUE(peer.send(c.bytes)) << c.name;
            const auto deadline = Clock::now() + kPrompt;
            while (peer.received().find(c.ending, from) == std::string::npos && !peer.ended() && Clock::now() < deadline) {
                pollfd waiting{peer.socket(), POLLIN, 0};
                ::poll(&waiting, 1, 50);
                peer.readAvailable();
            }
            ASSERT_NE(peer.received().find(c.ending, from), std::string::npos) << c.name << ": " << peer.received().substr(from, 200);
            EXPECT_EQ(peer.received().compare(from, std::strlen(c.status), c.status), 0) << c.name << ": " << peer.received().substr(from, 200);
        }
    }
    EXPECT_LT(Clock::now() - started, heldAnswers / 2);
}

TEST_F(LocalFileServerTest, EveryWayAConnectionEndsReachesThePeerAtOnce) {
    // A large file, so that its answer is still going out when the file is cut.
    const auto big = file.parent_path() / ("trevanto-served-big-" + std::to_string(::getpid()) + ".mp4");
    std::ofstream(big, std::ios::binary).close();
    std::filesystem::resize_file(big, 64 << 20);
    media::LocalFileServer server(file.string(), {}, "127.0.0.1");
    media::LocalFileServer bigServer(big.string(), {}, "127.0.0.1");
    ASSERT_TRUE(server.start(0));
    ASSERT_TRUE(bigServer.start(0));
    const std::string path = pathOf(*server.url());

    struct Case {
        const char* name;
        std::string bytes;
        const char* answer;  // the status line that comes before the end
        milliseconds within;
    };
    const std::vector<Case> cases = {
        {"close asked", request(path, "Connection: close\r\n"), "HTTP/1.1 200 OK\r\n", kPrompt},
        {"HTTP/1.0", request(path, {}, "HTTP/1.0"), " 200 OK\r\n", kPrompt},
        {"malformed head", "GET " + path + " HTTP/1.1\r\nHost x\r\nno colon here\r\n\r\n", " 400 ", kPrompt},
        {"oversized head", request(path, "X-Filler: " + std::string(64 * 1024, 'a') + "\r\n"), " 431 ", kPrompt},
        {"idle", request(path), "HTTP/1.1 200 OK\r\n", seconds(kLimits.idleSeconds) + kPrompt},
    };
    for (const Case& c : cases) {
        testkit::RawPeer peer(server.port());
        ASSERT_TRUE(peer.connected()) << c.name;
        const auto sent = Clock::now();
        peer.send(c.bytes);
        EXPECT_TRUE(peer.waitForEnd(c.within)) << c.name << ": " << peer.received().substr(0, 200);
        EXPECT_LT(Clock::now() - sent, c.within) << c.name;
        EXPECT_NE(peer.received().find(c.answer), std::string::npos) << c.name << ": " << peer.received().substr(0, 200);
    }

    // The file shrinks while its answer goes out: the connection ends short of the length announced.
    testkit::RawPeer reader(bigServer.port());
    reader.send(request(pathOf(*bigServer.url())));
    ASSERT_TRUE(reader.waitFor("\r\n\r\n", kPrompt));
    const std::size_t headSize = reader.received().find("\r\n\r\n") + 4;
    EXPECT_NE(reader.received().find("Content-Length: " + std::to_string(64 << 20) + "\r\n"), std::string::npos);
    std::filesystem::resize_file(big, 1 << 20);
    EXPECT_TRUE(reader.waitForEnd(kPrompt)) << reader.received().size();
    EXPECT_LT(reader.received().size() - headSize, std::size_t{64} << 20);
    std::filesystem::remove(big);
}

TEST_F(LocalFileServerTest, SlowPeersAreCutAtTheirLimits) {
    media::LocalFileServer server(file.string(), {}, "127.0.0.1");
    ASSERT_TRUE(server.start(0));
    const std::string path = pathOf(*server.url());

    // A head sent a byte a second is never idle for long, but it has a deadline.
    testkit::RawPeer dripping(server.port());
    ASSERT_TRUE(dripping.connected());
    const auto dripStarted = Clock::now();
    const auto dripLimit = seconds(kLimits.headSeconds) + kPrompt;
    std::thread drip([&] {
        const std::string head = request(path, "X-Slow: " + std::string(100, 's') + "\r\n");
        for (std::size_t i = 0; i < head.size() && Clock::now() - dripStarted < dripLimit; ++i) {
            if (!dripping.send(head.substr(i, 1)) || dripping.waitForEnd(seconds(1))) return;
        }
    });

    // A paused player: its connection idles past the limit, then it asks again.
    testkit::RawPeer paused(server.port());
    ASSERT_TRUE(paused.send(request(path)));
    ASSERT_TRUE(paused.waitFor("HTTP/1.1 200 OK", kPrompt));
    std::this_thread::sleep_for(seconds(kLimits.idleSeconds + 2));
    const auto resumed = Clock::now();
    paused.send(request(path, "Range: bytes=0-9\r\n"));
    const bool answered = paused.waitFor("HTTP/1.1 206", kPrompt);
    EXPECT_TRUE(answered || paused.ended()) << paused.received();
    EXPECT_LT(Clock::now() - resumed, kPrompt);

    drip.join();
    EXPECT_TRUE(dripping.ended());
    EXPECT_LT(Clock::now() - dripStarted, dripLimit);
}

TEST_F(LocalFileServerTest, DrippingPeersFromOneAddressLeaveRoomForAnother) {
    // The receiver (127.0.0.2) drips; this machine still gets in.
    media::LocalFileServer server(file.string(), {}, "127.0.0.1", "127.0.0.2");
    ASSERT_TRUE(server.start(0));
    std::vector<std::unique_ptr<testkit::RawPeer>> crowd;
    for (int i = 0; i < 300; ++i) {
        crowd.push_back(std::make_unique<testkit::RawPeer>(server.port(), "127.0.0.2"));
        ASSERT_TRUE(crowd.back()->connected()) << i;
        crowd.back()->send("G");
    }
    // Those beyond the address's share are closed; the others wait for the rest of their heads.
    EXPECT_EQ(testkit::RawPeer::awaitEach(crowd, "HTTP/1.1", kPrompt), static_cast<std::size_t>(kLimits.connectionsPerPeer));

    testkit::RawPeer other(server.port(), "127.0.0.1");
    const auto asked = Clock::now();
    ASSERT_TRUE(other.send(request(pathOf(*server.url()))));
    EXPECT_TRUE(other.waitFor("HTTP/1.1 200 OK", kPrompt)) << other.received();
    EXPECT_LT(Clock::now() - asked, kPrompt);
}

TEST_F(LocalFileServerTest, AThousandConnectionsAtOnceAreEachAnsweredOrRefused) {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 4096 && files.rlim_max > files.rlim_cur) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // All from the receiver, which may hold as many as the whole server: the overall limit is
    // what turns peers away.
    media::FileServerLimits limits;
    limits.connectionsPerPeer = limits.connections;
    media::LocalFileServer server(file.string(), {}, "127.0.0.1", "127.0.1.1", limits);
    ASSERT_TRUE(server.start(0));
    const std::string get = request(pathOf(*server.url()));
    const auto started = Clock::now();
    std::vector<std::unique_ptr<testkit::RawPeer>> crowd;
    for (int i = 0; i < 1000; ++i) {
        crowd.push_back(std::make_unique<testkit::RawPeer>(server.port(), "127.0.1.1"));
        ASSERT_TRUE(crowd.back()->connected()) << i;
        crowd.back()->send(get);
    }
    EXPECT_EQ(testkit::RawPeer::awaitEach(crowd, "\r\n\r\n", std::chrono::duration_cast<milliseconds>(seconds(5) - (Clock::now() - started))), 0u);
    std::size_t answered = 0;
    std::size_t refused = 0;
    for (const auto& peer : crowd) {
        if (peer->received().rfind("HTTP/1.1 200 OK\r\n", 0) == 0) ++answered;
        else if (peer->received().empty() && peer->ended()) ++refused;
    }
    EXPECT_EQ(answered + refused, crowd.size());
    EXPECT_GT(answered, 0u);
    EXPECT_GT(refused, 0u);
}

TEST_F(LocalFileServerTest, AProcessShortOfDescriptorsStillAnswersOrRefusesEveryConnection) {
    // The answers of a large file stay open while their peers read nothing: each holds the
    // connection's socket and the file twice (the library's and the watch's).
    const auto big = file.parent_path() / ("trevanto-served-big-" + std::to_string(::getpid()) + ".mp4");
    std::ofstream(big, std::ios::binary).close();
    std::filesystem::resize_file(big, 64 << 20);
    // The peers' sockets are made first; then the process may open only 400 more descriptors:
    // not enough for 256 such answers unless the server makes room.
    constexpr int kPeers = 300;
    std::vector<int> peers;
    for (int i = 0; i < kPeers; ++i) peers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    rlim_t open = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd"); it != std::filesystem::directory_iterator(); ++it)
        ++open;
    struct Scarce {
        rlimit before{};
        bool set = false;
        explicit Scarce(rlim_t limit) {
            ::getrlimit(RLIMIT_NOFILE, &before);
            rlimit scarce = before;
            scarce.rlim_cur = limit;
            set = limit <= before.rlim_max && ::setrlimit(RLIMIT_NOFILE, &scarce) == 0;
        }
        ~Scarce() { ::setrlimit(RLIMIT_NOFILE, &before); }
    } scarce(open + 400);
    ASSERT_TRUE(scarce.set);
    {
        media::FileServerLimits limits;
        limits.connectionsPerPeer = limits.connections;
        media::LocalFileServer server(big.string(), {}, "127.0.0.1", {}, limits);
        ASSERT_TRUE(server.start(0));
        const std::string get = request(pathOf(*server.url()));
        ASSERT_TRUE(connectAndAsk(peers, server.port(), get));
        // Each peer is answered or closed; none is left waiting.
        const auto [answered, refused] = answeredAndRefused(peers);
        EXPECT_EQ(answered + refused, peers.size()) << answered << " answered, " << refused << " refused";
        EXPECT_GE(answered, static_cast<std::size_t>(kLimits.connections));
    }
    for (int peer : peers) ::close(peer);
    std::filesystem::remove(big);
}

namespace {

constexpr const char* kChildLimit = "TREVANTO_TEST_DESCRIPTOR_LIMIT";
constexpr const char* kChildFile = "TREVANTO_TEST_SERVED_FILE";
constexpr const char* kChildReport = "TREVANTO_TEST_REPORT_FILE";
constexpr std::size_t kChildPeers = 20;

std::size_t entriesIn(const char* folder) {
    std::size_t count = 0;
    for (auto it = std::filesystem::directory_iterator(folder); it != std::filesystem::directory_iterator(); ++it) ++count;
    return count;
}

}  // namespace

// The child of the descriptor limit test, which reads its report; skipped when run as a test of
// its own. The process's hard limit of descriptors is lowered for good, so it runs alone.
TEST(FileServerChildProcess, StartsOrRefusesAtItsDescriptorLimitAndStops) {
    const char* limitText = std::getenv(kChildLimit);
    const char* served = std::getenv(kChildFile);
    const char* reportPath = std::getenv(kChildReport);
    if (!limitText || !served || !reportPath) GTEST_SKIP() << "runs only as the child process of a descriptor limit test";
    std::ofstream report(reportPath);
    // The peers' sockets are made first: they are this process's descriptors too.
    std::vector<int> peers;
    for (std::size_t i = 0; i < kChildPeers; ++i) peers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // "+N": N above the descriptors open now.
    const rlim_t number = std::strtoul(limitText + (limitText[0] == '+' ? 1 : 0), nullptr, 10);
    const rlim_t limit = limitText[0] == '+' ? entriesIn("/proc/self/fd") + number : number;
    rlimit files{limit, limit};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    const std::size_t threadsBefore = entriesIn("/proc/self/task");
    {
        media::LocalFileServer server(served, {}, "127.0.0.1");
        if (!server.start(0)) {
            report << "refused" << std::endl;
            for (int peer : peers) ::close(peer);
            return;
        }
        // The library's threads, and the watch's.
        const std::size_t threads = entriesIn("/proc/self/task") - threadsBefore - 1;
        ASSERT_TRUE(connectAndAsk(peers, server.port(), request(pathOf(*server.url()))));
        const auto [answered, refused] = answeredAndRefused(peers);
        report << "started " << threads << " " << answered << " " << refused << std::endl;
        // With every connection it took still sending.
        const auto stopping = Clock::now();
        server.stop();
        report << "stopped " << std::chrono::duration_cast<milliseconds>(Clock::now() - stopping).count() << std::endl;
    }
    for (int peer : peers) ::close(peer);
    // And with no connection made.
    media::LocalFileServer server(served, {}, "127.0.0.1");
    ASSERT_TRUE(server.start(0));
    const auto stopping = Clock::now();
    server.stop();
    report << "stopped " << std::chrono::duration_cast<milliseconds>(Clock::now() - stopping).count() << std::endl;
}

TEST_F(LocalFileServerTest, AtEveryDescriptorLimitTheServerStartsWithWhatFitsOrRefusesAndAlwaysStops) {
    // A large file: each answer stays open while its peer reads nothing, holding its descriptors.
    const auto big = file.parent_path() / ("trevanto-served-big-" + std::to_string(::getpid()) + ".mp4");
    std::ofstream(big, std::ios::binary).close();
    std::filesystem::resize_file(big, 64 << 20);
    const auto reportPath = file.parent_path() / ("trevanto-served-report-" + std::to_string(::getpid()));
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    struct Row {
        const char* limit;
        bool starts;
        // The threads it runs with, at least and at most.
        std::size_t fewestThreads, mostThreads;
        // The peers answered, at least and at most (the others are closed at once).
        std::size_t fewestAnswered, mostAnswered;
    };
    const Row rows[] = {
        // Not even one connection fits beside what the rest of the process keeps.
        {"40", false, 0, 0, 0, 0},
        {"64", false, 0, 0, 0, 0},
        // A thread per core and every peer answered.
        {"1024", true, cores, cores, kChildPeers, kChildPeers},
        // Room for a few connections: fewer threads, none without its share of connections.
        {"+80", true, 1, std::min<std::size_t>(cores, 3), 1, 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.limit);
        const testkit::ChildEnd end = testkit::runChildTest(
            "FileServerChildProcess.*",
            {{kChildLimit, row.limit}, {kChildFile, big.string()}, {kChildReport, reportPath.string()}}, seconds(60));
        // A stop that never returns leaves the child running.
        if (!end.ended) {
            ADD_FAILURE() << "still running at its deadline\n" << end.output;
            continue;
        }
        EXPECT_EQ(end.exitStatus, 0) << end.output;
        std::ifstream report(reportPath);
        std::string outcome;
        report >> outcome;
        if (!row.starts) {
            EXPECT_EQ(outcome, "refused") << end.output;
            EXPECT_NE(end.output.find("The file server does not start: the process may open"), std::string::npos)
                << end.output;
            continue;
        }
        if (outcome != "started") {
            ADD_FAILURE() << "did not start\n" << end.output;
            continue;
        }
        std::size_t threads = 0, answered = 0, refused = 0;
        report >> threads >> answered >> refused;
        EXPECT_GE(threads, row.fewestThreads);
        EXPECT_LE(threads, row.mostThreads);
        EXPECT_GE(answered, row.fewestAnswered);
        EXPECT_LE(answered, row.mostAnswered);
        // Every thread has connections to take.
        EXPECT_GE(answered, threads);
        EXPECT_EQ(answered + refused, kChildPeers);
        for (int stop = 0; stop < 2; ++stop) {
            std::string word;
            long long ms = -1;
            report >> word >> ms;
            EXPECT_EQ(word, "stopped");
            EXPECT_GE(ms, 0);
            EXPECT_LT(milliseconds(ms), kPrompt);
        }
    }
    std::filesystem::remove(reportPath);
    std::filesystem::remove(big);
}

TEST_F(LocalFileServerTest, OnlyItsReceiverAndThisMachineAreServedAndOnlyAtItsAddress) {
    // The receiver is 127.0.0.3; 127.0.0.2 stands for any other device of the network.
    media::LocalFileServer server(file.string(), {}, "127.0.0.1", "127.0.0.3");
    ASSERT_TRUE(server.start(0));
    const std::string get = request(pathOf(*server.url()));
    testkit::RawPeer receiver(server.port(), "127.0.0.3");
    ASSERT_TRUE(receiver.send(get));
    ASSERT_TRUE(receiver.waitFor("HTTP/1.1 200 OK", kPrompt)) << receiver.received();

    // Others, more than the overall limit, are each closed at once without a byte.
    std::vector<std::unique_ptr<testkit::RawPeer>> strangers;
    const auto came = Clock::now();
    for (int i = 0; i < 300; ++i) {
        strangers.push_back(std::make_unique<testkit::RawPeer>(server.port(), "127.0.0.2"));
        strangers.back()->send(get);
    }
    EXPECT_EQ(testkit::RawPeer::awaitEach(strangers, "HTTP/1.1", kPrompt), 0u);
    EXPECT_LT(Clock::now() - came, kPrompt);
    std::size_t served = 0;
    for (const auto& stranger : strangers) served += stranger->ended() && stranger->received().empty() ? 0 : 1;
    EXPECT_EQ(served, 0u);

    // Meanwhile the receiver goes on over its connection, and this machine is served too.
    const std::size_t first = receiver.received().size();
    ASSERT_TRUE(receiver.send(request(pathOf(*server.url()), "Range: bytes=0-9\r\n")));
    EXPECT_TRUE(receiver.waitFor("HTTP/1.1 206", kPrompt)) << receiver.received().substr(first);
    testkit::RawPeer local(server.port(), "127.0.0.1");
    ASSERT_TRUE(local.send(get));
    EXPECT_TRUE(local.waitFor("HTTP/1.1 200 OK", kPrompt)) << local.received();

    // Nothing listens on this machine's other addresses.
    const int other = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.port());
    ::inet_pton(AF_INET, "127.0.0.3", &address.sin_addr);
    EXPECT_NE(::connect(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(errno, ECONNREFUSED);
    ::close(other);
}

TEST_F(LocalFileServerTest, RequestsOfManyQueryArgumentsAreAnsweredOrRefused) {
    media::LocalFileServer server(file.string(), {}, "127.0.0.1");
    ASSERT_TRUE(server.start(0));
    struct Case {
        int count;
        const char* argument;  // "" for "a<n>=<n>"
        const char* status;
    };
    const std::vector<Case> cases = {
        {1, "", "HTTP/1.1 200 OK\r\n"},
        {64, "", "HTTP/1.1 200 OK\r\n"},
        {65, "", "HTTP/1.1 414 URI Too Long\r\n"},
        {450, "", "HTTP/1.1 414 URI Too Long\r\n"},
        {500, "", "HTTP/1.1 414 URI Too Long\r\n"},
        {5000, "a", "HTTP/1.1 414 URI Too Long\r\n"},
    };
    for (const Case& c : cases) {
        std::string query;
        for (int i = 0; i < c.count; ++i) {
            const std::string number = std::to_string(i);
            query.append(i ? "&" : "?");
            if (*c.argument) query.append(c.argument);
            else query.append("a").append(number).append("=").append(number);
        }
        testkit::RawPeer peer(server.port());
        ASSERT_TRUE(peer.send(request(pathOf(*server.url()) + query)));
        EXPECT_TRUE(peer.waitFor("\r\n\r\n", kPrompt)) << c.count << ": " << peer.received().substr(0, 200);
        EXPECT_EQ(peer.received().rfind(c.status, 0), 0u) << c.count << ": " << peer.received().substr(0, 200);
        // A refused request ends its connection; an answered one keeps it for the next request.
        if (std::string(c.status).find("414") != std::string::npos) {
            EXPECT_TRUE(peer.waitForEnd(kPrompt)) << c.count;
        } else {
            const std::size_t first = peer.received().size();
            ASSERT_TRUE(peer.send(request(pathOf(*server.url()), "Range: bytes=0-0\r\n")));
            EXPECT_TRUE(peer.waitFor("HTTP/1.1 206", kPrompt)) << c.count << ": " << peer.received().substr(first);
        }
    }
}

TEST_F(LocalFileServerTest, APathThatBecameAFifoIsAnErrorAndTheServerStillStops) {
    auto server = std::make_unique<media::LocalFileServer>(file.string(), media::LocalFileServer::Listener{}, "127.0.0.1");
    ASSERT_TRUE(server->start(0));
    std::filesystem::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);

    testkit::RawPeer peer(server->port());
    peer.send(request(pathOf(*server->url())));
    EXPECT_TRUE(peer.waitFor("HTTP/1.1 404", kPrompt)) << peer.received();

    const auto stopping = Clock::now();
    server->stop();
    EXPECT_LT(Clock::now() - stopping, kPrompt);
    EXPECT_TRUE(peer.waitForEnd(kPrompt));
}

TEST_F(LocalFileServerTest, ItsThreadsAreBoundedByTheConnectionLimit) {
    // Answers of a large file that their peers do not read stay open, each with its connection.
    const auto big = file.parent_path() / ("trevanto-served-big-" + std::to_string(::getpid()) + ".mp4");
    std::ofstream(big, std::ios::binary).close();
    std::filesystem::resize_file(big, 64 << 20);
    media::FileServerLimits limits;
    limits.connections = 20;
    limits.connectionsPerPeer = 64;
    const std::size_t threadsBefore = entriesIn("/proc/self/task");
    std::vector<int> peers;
    for (int i = 0; i < 60; ++i) peers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    {
        media::LocalFileServer server(big.string(), {}, "127.0.0.1", {}, limits);
        ASSERT_TRUE(server.start(0));
        ASSERT_TRUE(connectAndAsk(peers, server.port(), request(pathOf(*server.url()))));
        const auto [answered, refused] = answeredAndRefused(peers);
        EXPECT_EQ(answered, 20u);
        EXPECT_EQ(refused, 40u);
        // A thread per core accepts, each connection taken has one, and one watches the deadlines.
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t threads = entriesIn("/proc/self/task") - threadsBefore;
        EXPECT_LE(threads, cores + 20 + 1);
    }
    for (int peer : peers) ::close(peer);
    std::filesystem::remove(big);
}

namespace {

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find("/" + library) != std::string::npos) return true;
    return false;
}

constexpr const char* kLateServerChild = "TREVANTO_TEST_LATE_MICROHTTPD_CHILD";

}  // namespace

// libmicrohttpd (and the TLS libraries it pulls in) is loaded by the first server that starts,
// not with the program; the server then answers. In a process of its own: a loaded library stays.
TEST(LateMicrohttpd, LoadedByTheFirstServerThatStarts) {
    const auto end = testkit::runChildTest("LateMicrohttpdChild.*", {{kLateServerChild, "1"}}, std::chrono::seconds(60));
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.exitStatus, 0) << end.output;
    EXPECT_NE(end.output.find("[  PASSED  ] 1 test"), std::string::npos) << end.output;
}

TEST(LateMicrohttpdChild, LoadedAtStart) {
    if (!std::getenv(kLateServerChild)) GTEST_SKIP() << "run by LateMicrohttpd in a process of its own";
    const auto file = std::filesystem::temp_directory_path() / ("trevanto-late-" + std::to_string(::getpid()) + ".mp4");
    std::ofstream(file, std::ios::binary) << testkit::patternBytes(100);
    EXPECT_FALSE(mapped("libmicrohttpd"));
    media::LocalFileServer server(file.string(), {}, "127.0.0.1");
    ASSERT_TRUE(server.start(0));
    EXPECT_TRUE(mapped("libmicrohttpd"));
    httplib::Client client("127.0.0.1", server.port());
    const auto answer = client.Get(pathOf(*server.url()).c_str());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body.size(), 100u);
    server.stop();
    std::filesystem::remove(file);
}
