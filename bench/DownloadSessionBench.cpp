// The background download session against the curl program, in the same run and from the same
// local server: 1 GiB whole, and the second half of it resumed from a partial file.
// Targets: the session at 95 % or more of curl's throughput in both, and its peak resident
// memory less than 32 MB above what the process used before the download. Both clients write
// into the page cache, whose cost per write call dominates on a fast local link: the session
// gathers libcurl's 16 KiB pieces into large writes (with a write per piece it stayed at
// 0.75-0.82 of curl on a quiet machine). A disk kept busy by other work makes single
// iterations swing: read `ratio` and `ratio_mean` over several runs.
// Counters: session_MiBps, curl_MiBps (means), ratio (session / curl throughput, best iteration
// of each), ratio_mean (of the means), rss_growth_MiB. Each client goes first every other time.
#include "support/WorkFolder.h"
#include "platform/net/BackgroundSession.h"
#include "platform/net/ResumeData.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <csignal>

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileSize = std::size_t{1} << 30;
constexpr std::size_t kBlock = std::size_t{1} << 20;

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

// A local server with one 1 GiB file (ranges, ETag) made from a repeated block, so that the
// disk is touched only by the clients. It runs in a process of its own, as a real server does:
// in the benchmark's own process it took a fifth of the session's throughput (0.75-0.82 of curl,
// against 0.94-1.01 from the same server in its own process or from nginx), while curl, a
// process apart, was not slowed.
class LocalServer {
public:
    LocalServer() {
        int ports[2];
        if (::pipe(ports) != 0) return;
        pid_ = ::fork();  // before the session starts any thread
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::close(ports[0]);
            serve(ports[1]);
        }
        ::close(ports[1]);
        if (pid_ > 0 && ::read(ports[0], &port_, sizeof port_) != static_cast<ssize_t>(sizeof port_)) port_ = 0;
        ::close(ports[0]);
    }
    ~LocalServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool running() const { return pid_ > 0 && port_ > 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/big.bin"; }

private:
    // The child's whole life: tells the parent its port and serves until killed.
    [[noreturn]] static void serve(int portPipe) {
        httplib::Server server;
        server.Get("/big.bin", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("ETag", "\"big-1\"");
            res.set_header("Accept-Ranges", "bytes");
            res.set_content_provider(kFileSize, "application/octet-stream",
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
        const int port = server.bind_to_any_port("127.0.0.1");
        const bool told = ::write(portPipe, &port, sizeof port) == static_cast<ssize_t>(sizeof port);
        ::close(portPipe);
        if (told && port > 0) server.listen_after_bind();
        ::_exit(0);  // never the parent's exit handlers (they remove its work folder)
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

LocalServer& server() {
    static LocalServer instance;
    return instance;
}

fs::path workFolder() { return benchsupport::workFolder("downloads"); }

// Waits for one task's completion; moves the finished file out during its report, as the
// download manager does, and checks its size.
class Waiter : public net::BackgroundSessionDelegate {
public:
    Waiter(fs::path destination, std::int64_t offset) : destination_(std::move(destination)), offset_(offset) {}
    void reset() { firstTotal_ = -1; sizeOk_ = false; }
    void didWriteData(const std::shared_ptr<net::DownloadTask>&, std::int64_t, std::int64_t total, std::int64_t) override {
        if (firstTotal_ < 0) firstTotal_ = total;
    }
    std::optional<net::DownloadError> didFinishDownloading(const std::shared_ptr<net::DownloadTask>&,
                                                           const std::string& location) override {
        std::error_code ec;
        sizeOk_ = fs::file_size(location, ec) == kFileSize;
        fs::rename(location, destination_, ec);
        return std::nullopt;
    }
    void didComplete(const std::shared_ptr<net::DownloadTask>&, const std::optional<net::DownloadError>& error) override {
        std::lock_guard lock(mutex_);
        failed_ = error.has_value();
        done_ = true;
        cv_.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return done_; });
        done_ = false;
        // A resumed download must not have started again from the first byte.
        return !failed_ && sizeOk_ && firstTotal_ >= offset_;
    }

private:
    fs::path destination_;
    std::int64_t offset_;
    std::int64_t firstTotal_ = -1;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    bool failed_ = false;
    bool sizeOk_ = false;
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

// One comparison: the session's download (whole, or resumed from `offset`) and curl's.
void compare(benchmark::State& state, std::size_t offset) {
    if (!server().running()) {
        state.SkipWithError("the local server did not start");
        return;
    }
    const std::string url = server().url();
    const fs::path curlFile = workFolder() / "curl.bin";
    double sessionBytes = 0, curlBytes = 0, sessionSeconds = 0, curlSeconds = 0;
    long rssGrowthKiB = 0;
    const fs::path sessionFile = workFolder() / "session.bin";
    Waiter waiter(sessionFile, static_cast<std::int64_t>(offset));
    // One session for the whole run, as the app keeps one for the whole process.
    net::BackgroundSession session({"bench", (workFolder() / "session").string()}, waiter);
    // The session's download (whole, or resumed from `offset`); its time in seconds, or -1.
    auto runSession = [&]() -> double {
        waiter.reset();
        std::string resumeData;
        // Outside the session's folder: the session clears partial files no task refers to.
        const fs::path partial = workFolder() / "resumed.part";
        if (offset > 0) {
            writePrefix(partial, offset);
            resumeData = net::ResumeData{{url, {}}, partial.string(), static_cast<std::int64_t>(kFileSize), {"\"big-1\"", ""}}.encode();
        }
        ::sync();  // no dirty pages of the other client left to write back
        const long before = residentKiBNow();
        const auto start = Clock::now();
        auto task = offset > 0 ? session.downloadTaskWithResumeData(resumeData) : session.downloadTask({url, {}});
        task->resume();
        const bool ok = waiter.wait();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        rssGrowthKiB = std::max(rssGrowthKiB, procStatusKiB("VmHWM:") - before);
        fs::remove(sessionFile);
        return ok ? seconds : -1;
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
    double sessionBest = 1e9, curlBest = 1e9;
    bool sessionFirst = true;
    for (auto _ : state) {
        // Each goes first every other time, so that neither gains from the order.
        double sessionTime = 0, curlTime = 0;
        if (sessionFirst) {
            sessionTime = runSession();
            curlTime = runCurlOnce();
        } else {
            curlTime = runCurlOnce();
            sessionTime = runSession();
        }
        sessionFirst = !sessionFirst;
        if (sessionTime < 0) {
            state.SkipWithError("the session's download failed");
            return;
        }
        if (curlTime < 0) {
            state.SkipWithError("curl failed");
            return;
        }
        state.SetIterationTime(sessionTime);
        sessionSeconds += sessionTime;
        sessionBytes += static_cast<double>(kFileSize - offset);
        curlSeconds += curlTime;
        sessionBest = std::min(sessionBest, sessionTime);
        curlBest = std::min(curlBest, curlTime);
        curlBytes += static_cast<double>(kFileSize - offset);
    }
    const double mib = 1024.0 * 1024.0;
    const double sessionRate = sessionBytes / sessionSeconds / mib;
    const double curlRate = curlBytes / curlSeconds / mib;
    state.counters["session_MiBps"] = sessionRate;
    state.counters["curl_MiBps"] = curlRate;
    // Best iteration against best iteration: on a shared machine the page cache's write-back
    // makes single runs of either client swing by a third; the mean ratio is given beside it.
    state.counters["ratio"] = curlBest / sessionBest;
    state.counters["ratio_mean"] = sessionRate / curlRate;
    state.counters["rss_growth_MiB"] = static_cast<double>(rssGrowthKiB) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(sessionBytes));
}

void BM_Download1GiB_SessionVsCurl(benchmark::State& state) {
    compare(state, 0);
}
void BM_ResumeSecondHalf_SessionVsCurl(benchmark::State& state) {
    compare(state, kFileSize / 2);
}

}  // namespace

BENCHMARK(BM_Download1GiB_SessionVsCurl)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResumeSecondHalf_SessionVsCurl)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchsupport::runAndRemove(argc, argv, workFolder()); }
