// The local file server that hands a downloaded film to a Cast receiver, beside nginx (Debian's
// package, one worker per core, sendfile on, tcp_nopush on, 100000 requests per kept-alive
// connection, no access log, the same Content-Type and Cache-Control fields) serving the same file,
// under the same load in the same run: wrk asks both for 1 MiB byte ranges ("Range:
// bytes=N-N+1048575") at random 1 MiB-aligned offsets of one 1 GiB file (in the page cache), drawn
// by a Lua script from one seeded sequence, the same for both, over 8, 64 and 256 connections (the
// benchmark's argument; -t2 at 8, -t4 above), 10 s a run, 7 rounds, the sides interleaved (each goes
// first every other round), after a 2 s warm-up of each. wrk's connections all come from
// 127.0.0.1, so for these rows the file server lets one address hold as many connections as the
// whole server. Target: at each, the file server answers 90 % or more of nginx's requests per
// second, as the ratio of the medians.
// The program prints its method, the machine's load and every round's figures (with wrk's
// time-outs, requests slower than 2 s, which are shown but fail nothing; a broken connection or an
// answer that is no success ends the row); the counters are
// server_rps, nginx_rps (medians of the rounds), ratio (of the medians), ratio_best (best round
// against best round). Each run also gives what an answer cost the reading side: wrk's CPU time
// per answer and the TCP segments per answer (reader_us, nginx_reader_us and reader_ratio, nginx's
// over ours, from the medians). On an idle machine wrk's threads are the busy ones and
// reader_ratio comes close to ratio; on a loaded one the scheduler shares the cores by thread, which
// favours the file server's thread per connection over nginx's worker per core, and the rates
// say little while these costs stay comparable.
// A last row opens 1000 connections at once to the file server from loopback, each asking for a
// range, with the per-address limit raised to the overall one (so that the overall limit is what
// turns peers away), and counts after 5 s: answered, refused (closed or reset with no answer) and
// left (neither; target 0).
// --quick runs 3 rounds of 3 s instead, for a look while working; the figures to go by are those
// of the full run.
// Needs the programs nginx and wrk, which the project itself does not install:
//   apt-get install nginx wrk      (or nginx-light)
// Without them the benchmark is skipped with a message.
#include "support/NginxServer.h"
#include "support/WorkFolder.h"
#include "platform/media/server/LocalFileServer.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileSize = std::size_t{1} << 30;
constexpr std::size_t kRange = std::size_t{1} << 20;
constexpr const char* kFileName = "movie.mp4";
constexpr const char* kWarmUpSeconds = "2s";
constexpr std::uint64_t kSeed = 7;

// How long each run lasts and how many rounds each row takes.
struct Method {
    std::string runSeconds = "10s";
    int rounds = 7;
};

Method& method() {
    static Method chosen;
    return chosen;
}

std::string loadAverage() {
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

fs::path workFolder() { return benchsupport::workFolder("fileserver"); }

std::string patternBlock() {
    std::string data(kRange, '\0');
    unsigned state = 2024;
    for (char& c : data) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    return data;
}

// The file both servers serve; each 1 MiB block differs in its first bytes, so that a range from
// the wrong offset shows.
fs::path writeMovie() {
    const fs::path path = workFolder() / kFileName;
    if (fs::exists(path) && fs::file_size(path) == kFileSize) return path;
    std::string block = patternBlock();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i < kFileSize / kRange; ++i) {
        const std::string mark = "block " + std::to_string(i);
        block.replace(0, mark.size(), mark);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return path;
}

pid_t spawn(const std::vector<std::string>& arguments, const std::optional<fs::path>& output = std::nullopt) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// nginx serving the work folder with the file server's content type and caching field.
std::string nginxFileLines() {
    return "  types { video/mp4 mp4; }\n  add_header Cache-Control max-age=300;\n"
           "  tcp_nopush on;\n  keepalive_requests 100000;\n";
}

// Asks for block `index` and checks the status, the Content-Range and the block's mark.
bool answersRange(const std::string& url, std::size_t index) {
    const std::regex parts(R"(^(http://[^/]+)(/.*)$)");
    std::smatch match;
    if (!std::regex_match(url, match, parts)) return false;
    httplib::Client client(match[1].str());
    const std::size_t first = index * kRange;
    const std::string range = std::to_string(first) + "-" + std::to_string(first + kRange - 1);
    auto answer = client.Get(match[2].str().c_str(), {{"Range", "bytes=" + range}});
    if (!answer || answer->status != 206 || answer->body.size() != kRange) return false;
    if (answer->get_header_value("Content-Range") != "bytes " + range + "/" + std::to_string(kFileSize)) return false;
    return answer->body.rfind("block " + std::to_string(index), 0) == 0;
}

// The wrk script: every request a 1 MiB range at a random block of the file.
fs::path writeScript() {
    const fs::path path = workFolder() / "ranges.lua";
    std::ofstream(path) << "math.randomseed(" << kSeed << ")\n"
                        << "local block = " << kRange << "\n"
                        << "local count = " << kFileSize / kRange << "\n"
                        << "request = function()\n"
                        << "  local first = math.random(0, count - 1) * block\n"
                        << "  return wrk.format(nil, nil, {[\"Range\"] = \"bytes=\" .. first .. \"-\" .. (first + block - 1)})\n"
                        << "end\n";
    return path;
}

struct Load {
    double requestsPerSecond = 0;
    std::string failure;  // empty when every answer was a success
    // wrk's time-outs: requests it counted as slower than its limit of 2 s. Shown, as they say how
    // a loaded machine treats the slowest connection, but no failure (a connection that breaks is).
    long late = 0;
    // What each answer cost the reading side: wrk's CPU time (user and system, in microseconds)
    // and the TCP segments the machine received (both ways of every loopback connection, the
    // answers' and their acknowledgements; other traffic of the machine counts too, little beside
    // these). On an idle machine wrk's threads are the busy ones, so its CPU per answer sets the
    // rate; under load the scheduler shares the cores among threads, which favours the server
    // that runs more of them, and these two stay comparable where the rates are not.
    double readerMicroseconds = 0;
    double segments = 0;
};

// The TCP segments this machine has received, from /proc/net/snmp; 0 when unreadable.
double receivedSegments() {
    std::ifstream snmp("/proc/net/snmp");
    std::string names, values;
    while (std::getline(snmp, names) && std::getline(snmp, values)) {
        if (names.rfind("Tcp:", 0) != 0) continue;
        std::istringstream n(names), v(values);
        for (std::string name, value; n >> name && v >> value;)
            if (name == "InSegs") return std::stod(value);
    }
    return 0;
}

Load runWrk(const std::string& wrk, const fs::path& script, const std::string& url, int connections,
           const std::string& seconds) {
    const fs::path output = workFolder() / "wrk.out";
    const std::string threads = connections > 8 ? "-t4" : "-t2";
    const pid_t pid = spawn({wrk, threads, "-c" + std::to_string(connections), "-d", seconds, "-s", script.string(), url},
                            output);
    if (pid <= 0) return {0, "wrk did not start"};
    const double segmentsBefore = receivedSegments();
    int status = 0;
    rusage used{};
    ::wait4(pid, &status, 0, &used);
    const double segments = receivedSegments() - segmentsBefore;
    const auto microseconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_usec); };
    const double readerMicroseconds = microseconds(used.ru_utime) + microseconds(used.ru_stime);
    std::stringstream text;
    text << std::ifstream(output).rdbuf();
    const std::string report = text.str();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {0, "wrk failed: " + report};
    std::smatch match;
    if (std::regex_search(report, match, std::regex(R"(Non-2xx or 3xx responses: (\d+))")))
        return {0, match[1].str() + " answers were not a success"};
    long late = 0;
    if (std::regex_search(report, match, std::regex(R"(Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+))"))) {
        if (match[1].str() != "0" || match[2].str() != "0" || match[3].str() != "0") return {0, "wrk: " + match[0].str()};
        late = std::stol(match[4].str());
    }
    if (!std::regex_search(report, match, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        return {0, "no rate in wrk's report: " + report};
    const double rate = std::stod(match[1].str());
    if (!std::regex_search(report, match, std::regex(R"((\d+) requests in)")) || std::stod(match[1].str()) <= 0)
        return {0, "no request count in wrk's report: " + report};
    const double requests = std::stod(match[1].str());
    return {rate, {}, late, readerMicroseconds / requests, segments / requests};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_RangeRequests_FileServerVsNginx(benchmark::State& state) {
    const auto nginxProgram = benchsupport::findProgram("nginx");
    const auto wrkProgram = benchsupport::findProgram("wrk");
    if (!nginxProgram || !wrkProgram) {
        state.SkipWithError(!nginxProgram ? "skipped: nginx is not installed (apt-get install nginx)"
                                          : "skipped: wrk is not installed (apt-get install wrk)");
        return;
    }
    const fs::path movie = writeMovie();
    const fs::path script = writeScript();
    benchsupport::NginxServer nginx(*nginxProgram, workFolder(), workFolder() / "nginx", nginxFileLines());
    const std::string nginxUrl = nginx.url(std::string("/") + kFileName);
    if (!nginx.running()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    media::FileServerLimits limits;
    limits.connectionsPerPeer = limits.connections;
    media::LocalFileServer server(movie.string(), {}, "127.0.0.1", {}, limits);
    if (!server.start(0)) {
        state.SkipWithError("the file server did not start");
        return;
    }
    const std::string serverUrl = *server.url();
    for (std::size_t index : {std::size_t{0}, std::size_t{17}, kFileSize / kRange - 1}) {
        if (!answersRange(serverUrl, index) || !answersRange(nginxUrl, index)) {
            state.SkipWithError("a range came back wrong");
            return;
        }
    }

    const int connections = static_cast<int>(state.range(0));
    for (const std::string& url : {serverUrl, nginxUrl}) {
        if (const Load warm = runWrk(*wrkProgram, script, url, connections, kWarmUpSeconds); !warm.failure.empty()) {
            state.SkipWithError(("warm-up: " + warm.failure).c_str());
            return;
        }
    }
    std::vector<double> serverRates, nginxRates, serverReader, nginxReader, serverSegments, nginxSegments;
    bool serverFirst = true;
    const std::string& seconds = method().runSeconds;
    std::printf("%d connections (wrk %s), load average before: %s\n", connections, connections > 8 ? "-t4" : "-t2",
                loadAverage().c_str());
    for (auto _ : state) {
        Load ours, theirs;
        if (serverFirst) {
            ours = runWrk(*wrkProgram, script, serverUrl, connections, seconds);
            theirs = runWrk(*wrkProgram, script, nginxUrl, connections, seconds);
        } else {
            theirs = runWrk(*wrkProgram, script, nginxUrl, connections, seconds);
            ours = runWrk(*wrkProgram, script, serverUrl, connections, seconds);
        }
        std::printf("  round %zu (%s first): file server %.0f requests/s, nginx %.0f requests/s, ratio %.2f; "
                    "wrk time-outs: %ld and %ld; per answer wrk's CPU %.0f and %.0f us, TCP segments %.1f and %.1f\n",
                    serverRates.size() + 1, serverFirst ? "file server" : "nginx", ours.requestsPerSecond,
                    theirs.requestsPerSecond, theirs.requestsPerSecond > 0 ? ours.requestsPerSecond / theirs.requestsPerSecond : 0.0,
                    ours.late, theirs.late, ours.readerMicroseconds, theirs.readerMicroseconds, ours.segments,
                    theirs.segments);
        std::fflush(stdout);
        serverFirst = !serverFirst;
        if (!ours.failure.empty() || !theirs.failure.empty()) {
            state.SkipWithError((!ours.failure.empty() ? "file server: " + ours.failure : "nginx: " + theirs.failure).c_str());
            return;
        }
        state.SetIterationTime(1.0 / ours.requestsPerSecond);
        serverRates.push_back(ours.requestsPerSecond);
        nginxRates.push_back(theirs.requestsPerSecond);
        serverReader.push_back(ours.readerMicroseconds);
        nginxReader.push_back(theirs.readerMicroseconds);
        serverSegments.push_back(ours.segments);
        nginxSegments.push_back(theirs.segments);
    }
    const double serverMedian = median(serverRates);
    const double nginxMedian = median(nginxRates);
    state.counters["server_rps"] = serverMedian;
    state.counters["nginx_rps"] = nginxMedian;
    state.counters["ratio"] = serverMedian / nginxMedian;
    state.counters["ratio_best"] = *std::max_element(serverRates.begin(), serverRates.end()) /
                                   *std::max_element(nginxRates.begin(), nginxRates.end());
    // nginx's cost to the reader against ours: the ratio where the reader's threads set the pace.
    const double readerRatio = median(nginxReader) / median(serverReader);
    state.counters["reader_us"] = median(serverReader);
    state.counters["nginx_reader_us"] = median(nginxReader);
    state.counters["reader_ratio"] = readerRatio;
    std::printf("  medians: file server %.0f requests/s, nginx %.0f requests/s, ratio %.2f; per answer wrk's CPU %.0f and "
                "%.0f us (nginx's over ours %.2f), TCP segments %.1f and %.1f; load average after: %s\n",
                serverMedian, nginxMedian, serverMedian / nginxMedian, median(serverReader), median(nginxReader),
                readerRatio, median(serverSegments), median(nginxSegments), loadAverage().c_str());
    std::fflush(stdout);
}

// 1000 connections opened at once, each asking for one range; what became of them after 5 s.
struct CrowdOutcome {
    int answered = 0;
    int refused = 0;
    int left = 0;
};

CrowdOutcome openCrowd(int port, const std::string& path) {
    constexpr int kPeers = 1000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    struct Peer {
        int fd = -1;
        std::string received;
        bool ended = false;
    };
    std::vector<Peer> peers(kPeers);
    for (int i = 0; i < kPeers; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(static_cast<std::uint16_t>(port));
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const std::size_t first = static_cast<std::size_t>(i) % (kFileSize / kRange) * kRange;
        const std::string request = "GET " + path + " HTTP/1.1\r\nHost: x\r\nRange: bytes=" + std::to_string(first) +
                                    "-" + std::to_string(first + kRange - 1) + "\r\n\r\n";
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0 ||
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0)
            peers[static_cast<std::size_t>(i)].ended = true;
        peers[static_cast<std::size_t>(i)].fd = fd;
    }
    const auto settled = [](const Peer& peer) { return peer.ended || peer.received.find("\r\n") != std::string::npos; };
    for (;;) {
        std::vector<pollfd> waiting;
        std::vector<Peer*> open;
        for (Peer& peer : peers) {
            if (settled(peer)) continue;
            waiting.push_back(pollfd{peer.fd, POLLIN, 0});
            open.push_back(&peer);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (open.empty() || left.count() <= 0 || ::poll(waiting.data(), waiting.size(), static_cast<int>(left.count())) <= 0)
            break;
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (waiting[i].revents == 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(open[i]->fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) open[i]->received.append(chunk, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR)) open[i]->ended = true;
        }
    }
    CrowdOutcome outcome;
    for (Peer& peer : peers) {
        if (peer.received.rfind("HTTP/1.1 ", 0) == 0) ++outcome.answered;
        else if (peer.ended) ++outcome.refused;
        else ++outcome.left;
        if (peer.fd >= 0) ::close(peer.fd);
    }
    return outcome;
}

void BM_ThousandConnectionsAtOnce_FileServer(benchmark::State& state) {
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < 4096 && files.rlim_max > files.rlim_cur) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    const fs::path movie = writeMovie();
    CrowdOutcome sum;
    int worstLeft = 0;
    int rounds = 0;
    for (auto _ : state) {
        // A fresh server each round: the answered connections of the last one stay open otherwise.
        media::FileServerLimits limits;
        limits.connectionsPerPeer = limits.connections;
        media::LocalFileServer server(movie.string(), {}, "127.0.0.1", {}, limits);
        if (!server.start(0)) {
            state.SkipWithError("the file server did not start");
            return;
        }
        const std::string url = *server.url();
        const std::string path = url.substr(url.find('/', std::string("http://").size()));
        const auto started = std::chrono::steady_clock::now();
        const CrowdOutcome outcome = openCrowd(server.port(), path);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        sum.answered += outcome.answered;
        sum.refused += outcome.refused;
        sum.left += outcome.left;
        worstLeft = std::max(worstLeft, outcome.left);
        ++rounds;
    }
    state.counters["answered"] = static_cast<double>(sum.answered) / rounds;
    state.counters["refused"] = static_cast<double>(sum.refused) / rounds;
    state.counters["left"] = static_cast<double>(sum.left) / rounds;
    state.counters["left_worst"] = worstLeft;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) method() = Method{"3s", 3};
        else arguments.push_back(argv[i]);
    }
    std::printf("Method: wrk with a Lua script asking \"Range: bytes=N-N+1048575\" at random 1 MiB-aligned offsets of a "
                "1 GiB file, one sequence seeded with %llu for both sides; -t2 at 8 connections, -t4 at 64 and 256; "
                "%s a run, %d rounds, the sides interleaved, after a %s warm-up of each; nginx with sendfile on, "
                "tcp_nopush on, one worker per core and the same Cache-Control header; ratio of the medians of "
                "requests per second.\n%u cores, load average at the start: %s\n",
                static_cast<unsigned long long>(kSeed), method().runSeconds.c_str(), method().rounds, kWarmUpSeconds,
                std::thread::hardware_concurrency(), loadAverage().c_str());
    std::fflush(stdout);
    benchmark::RegisterBenchmark("BM_RangeRequests_FileServerVsNginx", BM_RangeRequests_FileServerVsNginx)
        ->ArgName("connections")
        ->Arg(8)
        ->Arg(64)
        ->Arg(256)
        ->Iterations(method().rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ThousandConnectionsAtOnce_FileServer", BM_ThousandConnectionsAtOnce_FileServer)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    return benchsupport::runAndRemove(count, arguments.data(), workFolder());
}
