// The background download session against the curl program (`curl -o`, `curl -C - -o`), in the
// same run, from the same local server and into the same folder on the machine's ordinary disk:
// 1 GiB whole, and the second half of it resumed from a partial file. Two servers: the
// benchmark's own (a process of its own serving the file from memory) and nginx serving it from
// the disk, when nginx is installed (apt-get install nginx; without it those lines are skipped).
// Each pair of runs is interleaved (each client goes first every other time), after one warm-up
// pair that is not counted.
// Targets: the session at 0.95 or more of curl's throughput (mean of the paired ratios) for the
// whole file and for the resume, and its peak resident memory less than 32 MB above what the
// process used before the download.
// Counters: ratio (mean of session / curl throughput, pair by pair; the headline figure),
// ratio_min, ratio_max, session_MiBps and curl_MiBps (means), rss_growth_MiB. Other work on the
// machine (builds, another benchmark) moves single pairs by a factor of two and more: read the
// range beside the mean, and compare runs.
//
// BM_FinishBesideAnotherDownload: two downloads in one session, a 256 MiB one finishing while a
// 1 GiB one runs; the finished file is moved out as the download manager moves it. The session
// thread runs both transfers, so whatever the finish costs there (closing the file, the move, the
// reports) is time the other transfer does not move. Counters: finish_ms (the short download's
// last progress report to its completion), stall_ms (the long download's longest silence between
// two progress reports around that finish; mean and max over the iterations) beside gap_ms (its
// usual gap between reports, about 100 ms) and gap_ms_max (its longest gap away from the finish:
// what a busy machine alone does to the session thread); measured (iterations in which the long
// download was still running when the short one ended).
#include "support/DiskFolder.h"
#include "support/NginxServer.h"
#include "downloads/engine/FileMove.h"
#include "platform/net/downloads/BackgroundSession.h"
#include "platform/net/downloads/ResumeData.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include <csignal>

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileSize = std::size_t{1} << 30;
constexpr std::size_t kShortFileSize = kFileSize / 4;
constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr const char* kFileName = "/big.bin";
constexpr const char* kShortFileName = "/quarter.bin";

const std::string& block() {
    static const std::string bytes = [] {
        std::string data(kBlock, '\0');
        unsigned state = 12345;
        for (char& c : data) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 16);
        }
        return data;
    }();
    return bytes;
}

const benchsupport::DiskFolder& disk() { return benchsupport::diskWorkFolder("downloads"); }
fs::path workFolder() { return disk().path; }

// The benchmark's own server: the 1 GiB file and a quarter of it, made from a repeated block, so
// that the disk is touched only by the clients. It runs in a process of its own, as a real
// server does: in the benchmark's own process it took a fifth of the session's throughput,
// while curl, a process apart, was not slowed.
class OwnServer {
public:
    OwnServer() {
        int ports[2];
        if (::pipe(ports) != 0) return;
        pid_ = ::fork();  // made in main, before any thread
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(ports[0]);
            serve(ports[1]);
        }
        ::close(ports[1]);
        if (pid_ > 0 && ::read(ports[0], &port_, sizeof port_) != static_cast<ssize_t>(sizeof port_)) port_ = 0;
        ::close(ports[0]);
    }
    ~OwnServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool running() const { return pid_ > 0 && port_ > 0; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    static void serveFile(httplib::Server& server, const std::string& path, std::size_t size, const std::string& etag) {
        server.Get(path, [size, etag](const httplib::Request&, httplib::Response& res) {
            res.set_header("ETag", etag);
            res.set_header("Accept-Ranges", "bytes");
            res.set_content_provider(size, "application/octet-stream",
                                     [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                         const std::size_t end = offset + length;
                                         while (offset < end) {
                                             const std::size_t inBlock = offset % kBlock;
                                             const std::size_t chunk = std::min(end - offset, kBlock - inBlock);
                                             if (!sink.write(block().data() + inBlock, chunk)) return false;
                                             offset += chunk;
                                         }
                                         return true;
                                     });
        });
    }
    // The child's whole life: tells the parent its port and serves until killed.
    [[noreturn]] static void serve(int portPipe) {
        httplib::Server server;
        serveFile(server, kFileName, kFileSize, "\"big-1\"");
        serveFile(server, kShortFileName, kShortFileSize, "\"quarter-1\"");
        const int port = server.bind_to_any_port("127.0.0.1");
        const bool told = ::write(portPipe, &port, sizeof port) == static_cast<ssize_t>(sizeof port);
        ::close(portPipe);
        if (told && port > 0) server.listen_after_bind();
        ::_exit(0);  // never the parent's exit handlers (they remove its work folder)
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

OwnServer& ownServer() {
    static OwnServer instance;
    return instance;
}

// nginx serving the same 1 GiB file from the work folder (written once, then in the page cache).
struct NginxPeer {
    std::unique_ptr<benchsupport::NginxServer> server;
    net::EntityValidators validators;  // what nginx says of its file, for the resume data
    std::string failure;
};
NginxPeer startNginx(const std::string& program) {
    NginxPeer peer;
    const fs::path root = workFolder() / "nginx-root";
    fs::create_directories(root);
    {
        std::ofstream out(root / (kFileName + 1), std::ios::binary | std::ios::trunc);
        for (std::size_t written = 0; written < kFileSize; written += kBlock) out.write(block().data(), kBlock);
    }
    ::sync();
    peer.server = std::make_unique<benchsupport::NginxServer>(program, root, workFolder() / "nginx");
    if (!peer.server->running()) {
        peer.failure = "nginx did not start (see " + (workFolder() / "nginx/logs/error.log").string() + ")";
        return peer;
    }
    httplib::Client client(peer.server->url(""));
    auto head = client.Head(kFileName);
    if (!head || head->status != 200) {
        peer.failure = "nginx does not serve the file";
        return peer;
    }
    peer.validators = {head->get_header_value("ETag"), head->get_header_value("Last-Modified")};
    return peer;
}

// Started on first use and stopped at the program's end.
NginxPeer& nginx(const std::string& program) {
    static NginxPeer peer = startNginx(program);
    return peer;
}

// What one session task went through, as its reports told it.
struct Track {
    std::vector<std::pair<Clock::time_point, std::int64_t>> progress;  // time and total of each report
    Clock::time_point completed{};
    std::int64_t fileSize = -1;   // of the finished file, during its report
    std::string movedTo;          // where the finished file went
    bool failed = false;
    bool done = false;
};

// Records every task's reports; moves each finished file out during its report, as the download
// manager does (the same move, into the work folder).
class Recorder : public net::BackgroundSessionDelegate {
public:
    void didWriteData(const std::shared_ptr<net::DownloadTask>& task, std::int64_t, std::int64_t total,
                      std::int64_t) override {
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        tracks_[task.get()].progress.emplace_back(now, total);
    }
    std::optional<net::DownloadError> didFinishDownloading(const std::shared_ptr<net::DownloadTask>& task,
                                                           const std::string& location) override {
        std::error_code ec;
        const auto size = static_cast<std::int64_t>(fs::file_size(location, ec));
        const FileMoveResult moved =
            moveIntoFolder(location, workFolder().string(), "finished-" + std::to_string(task->taskIdentifier()) + ".bin");
        std::lock_guard lock(mutex_);
        Track& track = tracks_[task.get()];
        track.fileSize = ec ? -1 : size;
        track.movedTo = moved.path;
        return std::nullopt;
    }
    void didComplete(const std::shared_ptr<net::DownloadTask>& task, const std::optional<net::DownloadError>& error) override {
        const auto now = Clock::now();
        std::lock_guard lock(mutex_);
        Track& track = tracks_[task.get()];
        track.completed = now;
        track.failed = error.has_value();
        track.done = true;
        cv_.notify_all();
    }
    // Waits for the task's completion and forgets it; the moved file is the caller's to remove.
    Track wait(const std::shared_ptr<net::DownloadTask>& task) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return tracks_[task.get()].done; });
        Track track = std::move(tracks_[task.get()]);
        tracks_.erase(task.get());
        return track;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<const net::DownloadTask*, Track> tracks_;
};

long procStatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    }
    return 0;
}

// Resets the peak resident size and returns the current one.
long residentKiBNow() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return procStatusKiB("VmRSS:");
}

void writePrefix(const fs::path& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written < bytes; written += kBlock) out.write(block().data(), kBlock);
}

// The curl program's wall time in seconds, or -1 when it failed.
double runCurl(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double mean(const std::vector<double>& values) {
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

// One comparison from `url`: the session's download (whole, or resumed from `offset` with
// `validators`) against curl's, pair by pair.
void compare(benchmark::State& state, const std::string& url, const net::EntityValidators& validators, std::size_t offset) {
    const fs::path curlFile = workFolder() / "curl.bin";
    const fs::path partial = workFolder() / "resumed.part";  // outside the session's folder, which it clears
    long rssGrowthKiB = 0;
    Recorder recorder;
    // One session for the whole run, as the app keeps one for the whole process.
    net::BackgroundSession session({"bench", (workFolder() / "session").string()}, recorder);
    auto runSession = [&]() -> double {
        std::string resumeData;
        if (offset > 0) {
            writePrefix(partial, offset);
            resumeData = net::ResumeData{{url, {}}, partial.string(), static_cast<std::int64_t>(kFileSize), validators}.encode();
        }
        ::sync();  // no dirty pages of the other client left to write back
        const long before = residentKiBNow();
        const auto start = Clock::now();
        auto task = offset > 0 ? session.downloadTaskWithResumeData(resumeData) : session.downloadTask({url, {}});
        task->resume();
        const Track track = recorder.wait(task);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        rssGrowthKiB = std::max(rssGrowthKiB, procStatusKiB("VmHWM:") - before);
        std::error_code ec;
        if (!track.movedTo.empty()) fs::remove(track.movedTo, ec);
        // A resumed download must not have started again from the first byte.
        const bool resumed = offset == 0 || (!track.progress.empty() && track.progress.front().second >= std::int64_t(offset));
        return !track.failed && track.fileSize == std::int64_t(kFileSize) && resumed ? seconds : -1;
    };
    auto runCurlOnce = [&]() -> double {
        if (offset > 0) writePrefix(curlFile, offset);
        else fs::remove(curlFile);
        ::sync();
        const double seconds = offset > 0 ? runCurl({"curl", "-sS", "-C", "-", "-o", curlFile.string(), url})
                                          : runCurl({"curl", "-sS", "-o", curlFile.string(), url});
        std::error_code ec;
        const bool ok = fs::file_size(curlFile, ec) == kFileSize;
        fs::remove(curlFile, ec);
        return ok ? seconds : -1;
    };
    // The warm-up pair: connections, the page cache's first growth, the session's journal.
    if (runSession() < 0 || runCurlOnce() < 0) {
        state.SkipWithError("the warm-up download failed");
        return;
    }
    rssGrowthKiB = 0;
    std::vector<double> ratios, sessionRates, curlRates;
    bool sessionFirst = true;
    const double mib = static_cast<double>(kFileSize - offset) / (1024.0 * 1024.0);
    for (auto _ : state) {
        double sessionTime = 0, curlTime = 0;
        if (sessionFirst) {
            sessionTime = runSession();
            curlTime = runCurlOnce();
        } else {
            curlTime = runCurlOnce();
            sessionTime = runSession();
        }
        sessionFirst = !sessionFirst;
        if (sessionTime < 0 || curlTime < 0) {
            state.SkipWithError(sessionTime < 0 ? "the session's download failed" : "curl failed");
            return;
        }
        state.SetIterationTime(sessionTime);
        ratios.push_back(curlTime / sessionTime);
        sessionRates.push_back(mib / sessionTime);
        curlRates.push_back(mib / curlTime);
    }
    state.counters["ratio"] = mean(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["session_MiBps"] = mean(sessionRates);
    state.counters["curl_MiBps"] = mean(curlRates);
    state.counters["rss_growth_MiB"] = static_cast<double>(rssGrowthKiB) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * (kFileSize - offset)));
}

void fromOwnServer(benchmark::State& state, std::size_t offset) {
    if (!ownServer().running()) {
        state.SkipWithError("the local server did not start");
        return;
    }
    compare(state, ownServer().url(kFileName), {"\"big-1\"", ""}, offset);
}

void fromNginx(benchmark::State& state, const std::string& program, std::size_t offset) {
    NginxPeer& peer = nginx(program);
    if (!peer.failure.empty()) {
        state.SkipWithError(peer.failure.c_str());
        return;
    }
    compare(state, peer.server->url(kFileName), peer.validators, offset);
}

void finishBesideAnotherDownload(benchmark::State& state) {
    if (!ownServer().running()) {
        state.SkipWithError("the local server did not start");
        return;
    }
    Recorder recorder;
    net::BackgroundSession session({"bench", (workFolder() / "session").string()}, recorder);
    std::vector<double> finishes, stalls, gaps, elsewhere;
    for (auto _ : state) {
        ::sync();
        const auto start = Clock::now();
        auto longTask = session.downloadTask({ownServer().url(kFileName), {}});
        auto shortTask = session.downloadTask({ownServer().url(kShortFileName), {}});
        longTask->resume();
        shortTask->resume();
        const Track shortTrack = recorder.wait(shortTask);
        const Track longTrack = recorder.wait(longTask);
        state.SetIterationTime(std::chrono::duration<double>(longTrack.completed - start).count());
        std::error_code ec;
        for (const Track* track : {&shortTrack, &longTrack})
            if (!track->movedTo.empty()) fs::remove(track->movedTo, ec);
        if (shortTrack.failed || longTrack.failed || shortTrack.progress.empty() || longTrack.progress.size() < 3) {
            state.SkipWithError("a download failed");
            return;
        }
        // A machine busy elsewhere can starve one transfer: then the pair shows nothing.
        if (longTrack.completed <= shortTrack.completed) continue;
        const Clock::time_point finishStart = shortTrack.progress.back().first;
        double stall = 0, longestElsewhere = 0;
        std::vector<double> iterationGaps;
        for (std::size_t i = 1; i < longTrack.progress.size(); ++i) {
            const auto [before, after] = std::pair(longTrack.progress[i - 1].first, longTrack.progress[i].first);
            const double gap = milliseconds(after - before);
            iterationGaps.push_back(gap);
            if (after >= finishStart && before <= shortTrack.completed) stall = std::max(stall, gap);
            else longestElsewhere = std::max(longestElsewhere, gap);
        }
        std::nth_element(iterationGaps.begin(), iterationGaps.begin() + iterationGaps.size() / 2, iterationGaps.end());
        finishes.push_back(milliseconds(shortTrack.completed - finishStart));
        stalls.push_back(stall);
        gaps.push_back(iterationGaps[iterationGaps.size() / 2]);
        elsewhere.push_back(longestElsewhere);
    }
    if (stalls.empty()) {
        state.SkipWithError("the long download ended first every time: nothing was measured");
        return;
    }
    state.counters["measured"] = static_cast<double>(stalls.size());
    state.counters["finish_ms"] = mean(finishes);
    state.counters["stall_ms"] = mean(stalls);
    state.counters["stall_ms_max"] = *std::max_element(stalls.begin(), stalls.end());
    state.counters["gap_ms"] = mean(gaps);
    state.counters["gap_ms_max"] = mean(elsewhere);
}

}  // namespace

int main(int argc, char** argv) {
    ownServer();  // forked before any thread starts
    const std::string where = workFolder().string() + " (" + disk().fileSystem + ")";
    benchmark::AddCustomContext("work_folder", where);
    std::fprintf(stderr, "work folder: %s\n", where.c_str());

    auto timed = [](benchmark::internal::Benchmark* b, int iterations) {
        b->Iterations(iterations)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    timed(benchmark::RegisterBenchmark("BM_Download1GiB_SessionVsCurl/own_server", fromOwnServer, std::size_t{0}), 6);
    timed(benchmark::RegisterBenchmark("BM_ResumeSecondHalf_SessionVsCurl/own_server", fromOwnServer, kFileSize / 2), 6);
    if (const auto program = benchsupport::findProgram("nginx")) {
        timed(benchmark::RegisterBenchmark("BM_Download1GiB_SessionVsCurl/nginx", fromNginx, *program, std::size_t{0}), 6);
        timed(benchmark::RegisterBenchmark("BM_ResumeSecondHalf_SessionVsCurl/nginx", fromNginx, *program, kFileSize / 2), 6);
    } else {
        std::fprintf(stderr, "nginx not found (apt-get install nginx): its lines are skipped\n");
    }
    timed(benchmark::RegisterBenchmark("BM_FinishBesideAnotherDownload", finishBesideAnotherDownload), 5);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(workFolder(), ec);
    return 0;
}
