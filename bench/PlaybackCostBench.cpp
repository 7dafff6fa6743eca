// What real video costs: the player screen full screen in a real display, beside the command-line
// mpv on the same clip, in turns. Four clips are made with ffmpeg on the first run (kept in
// TREVANTO_BENCH_CLIPS, else the system's temporary folder): H.264 1920x1080 at 30 and 60 fps,
// HEVC 1920x1080 at 30 fps and H.264 3840x2160 at 30 fps, 60 s each with the frame number drawn
// in, no sound. Each plays for 30 s (after it started to play) in this program run again as the
// app's player (a window made ready for video, the player screen, libmpv as the app sets it up),
// then in `mpv --no-config --vo=gpu --gpu-sw=yes --fs` (a software OpenGL is refused without
// --gpu-sw, as on Xvfb; a real GPU is used as ever); the cores of each (its process's CPU time over those
// 30 s of wall time, read from /proc) and libmpv's frame-drop-count and vo-delayed-frame-count.
// On a shared machine the load moves while it runs: each clip is played TREVANTO_BENCH_ROUNDS
// times (default 2) by each, in turns (app, mpv, app, mpv ...), so that both see the same load;
// the cores are all CPU time over all wall time, the drops the mean of a 30-s play.
// TREVANTO_BENCH_SPEED (say 0.2) plays both slower, for the cost of each frame drawn where
// neither player drops frames.
// Goal: for every clip the app's cores at most 1.2 times mpv's, and no more dropped frames.
// Needs a display (DISPLAY, e.g. Xvfb with openbox); prints one line per clip for scripts:
//   playback-cost: clip=<name> app_cores=<x> mpv_cores=<x> ratio=<app/mpv> app_drops=<n> mpv_drops=<n> load=<1-min>
#include "support/Processes.h"

#include "platform/foundation/Settings.h"
#include "platform/media/player/Player.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/media/player/VideoView.h"
#include "platform/media/runtime/LibMpv.h"
#include "platform/ui/controllers/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QUrl>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr auto kPlaySeconds = 30s;

struct Clip {
    const char* name;
    const char* size;
    int rate;
    const char* codec;  // ffmpeg's encoder
};

const Clip kClips[] = {
    {"h264-1080p30", "1920x1080", 30, "libx264"},
    {"h264-1080p60", "1920x1080", 60, "libx264"},
    {"hevc-1080p30", "1920x1080", 30, "libx265"},
    {"h264-2160p30", "3840x2160", 30, "libx264"},
};

fs::path clipFolder() {
    if (const char* folder = std::getenv("TREVANTO_BENCH_CLIPS")) return folder;
    return fs::temp_directory_path() / "trevanto-playback-clips";
}

// The clip's file, made once (ffmpeg's test picture with the frame number drawn in).
std::optional<fs::path> makeClip(const Clip& clip) {
    const fs::path file = clipFolder() / (std::string(clip.name) + ".mp4");
    if (fs::exists(file) && fs::file_size(file) > 0) return file;
    fs::create_directories(clipFolder());
    const fs::path partial = file.string() + ".part.mp4";
    const std::string source = std::string("testsrc2=size=") + clip.size + ":rate=" + std::to_string(clip.rate);
    const std::string counter =
        "drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:text=%{n}:fontsize=h/8:fontcolor=white:"
        "box=1:boxcolor=black@0.6:x=w/20:y=h/20";
    std::cout << "making " << file.string() << " ..." << std::endl;
    const pid_t pid = benchsupport::spawn({"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                           "-f", "lavfi", "-i", source, "-t", "60", "-vf", counter, "-c:v", clip.codec,
                                           "-preset", "veryfast", "-pix_fmt", "yuv420p", "-an", partial.string()},
                                          clipFolder() / "ffmpeg.log");
    if (pid < 0 || benchsupport::waitFor(pid) != 0) {
        std::cerr << "ffmpeg could not make " << clip.name << " (see " << (clipFolder() / "ffmpeg.log").string() << ")\n";
        return std::nullopt;
    }
    fs::rename(partial, file);
    return file;
}

// CPU seconds (user and system, every thread) a process has used, from /proc.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) user = std::stoull(field);
        if (i == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Run {
    double cores = -1;
    long drops = -1;
    long delayed = -1;
};

// Several runs of one player on one clip: CPU time over wall time of them all, mean drops.
// A run without a figure makes the whole figure unknown (-1) rather than a lower one.
class Runs {
public:
    void add(const Run& run) {
        if (run.cores < 0 || run.drops < 0 || run.delayed < 0) failed_ = true;
        cores_ += run.cores;
        drops_ += run.drops;
        delayed_ += run.delayed;
        ++count_;
    }
    // Every run's wall time is the same 30 s: the mean of the cores is CPU time over wall time.
    double cores() const { return known() ? cores_ / count_ : -1; }
    long drops() const { return known() ? std::lround(static_cast<double>(drops_) / count_) : -1; }
    long delayed() const { return known() ? std::lround(static_cast<double>(delayed_) / count_) : -1; }

private:
    bool known() const { return !failed_ && count_ > 0; }

    double cores_ = 0;
    long drops_ = 0;
    long delayed_ = 0;
    int count_ = 0;
    bool failed_ = false;
};

// TREVANTO_BENCH_ONLY: the clips to play, by name, separated by commas (all when unset).
bool chosen(const Clip& clip) {
    const char* only = std::getenv("TREVANTO_BENCH_ONLY");
    if (!only || !*only) return true;
    std::string list = ",";
    list += only;
    list += ",";
    std::string name = ",";
    name += clip.name;
    name += ",";
    return list.find(name) != std::string::npos;
}

int rounds() {
    const char* asked = std::getenv("TREVANTO_BENCH_ROUNDS");
    const int n = asked ? std::atoi(asked) : 2;
    return n >= 1 ? n : 2;
}

std::string playbackSpeed() {
    const char* asked = std::getenv("TREVANTO_BENCH_SPEED");
    return asked && std::atof(asked) > 0 ? asked : "1";
}

// Whether a child has ended, without reaping it: its pid stays ours until the caller waits for it.
bool ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Samples a process's CPU over the play's 30 s, once `started` says it plays; nothing when it
// ended before it played.
std::optional<double> coresOver30s(pid_t pid, const std::function<bool()>& started) {
    if (!benchsupport::pollUntil([&] { return started() || ended(pid); }, 60s) || ended(pid)) return std::nullopt;
    const double cpu0 = cpuSeconds(pid);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(kPlaySeconds);
    const double cpu1 = cpuSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (cpu1 <= 0) return std::nullopt;
    return (cpu1 - cpu0) / wall;
}

// The app's side: this program again, as the player (see playInTheApp).
Run runApp(const std::string& self, const fs::path& clip, const fs::path& work) {
    const fs::path playing = work / "app-playing";
    const fs::path stop = work / "app-stop";
    const fs::path result = work / "app-result";
    for (const auto& f : {playing, stop, result}) fs::remove(f);
    const pid_t pid = benchsupport::spawn({self, "--play", clip.string(), work.string()}, work / "app.log");
    Run run;
    if (pid < 0) return run;
    if (auto cores = coresOver30s(pid, [&] { return fs::exists(playing); })) run.cores = *cores;
    std::ofstream(stop) << "stop\n";
    benchsupport::pollUntil([&] { return fs::exists(result) || ended(pid); }, 20s);
    // A window that went full screen but whose player kept its window's layout (the video
    // drawn in a corner) would cost less: such a run has no figure.
    int videoWidth = 0;
    int videoHeight = 0;
    int screenWidth = -1;
    int screenHeight = -1;
    std::ifstream(result) >> run.drops >> run.delayed >> videoWidth >> videoHeight >> screenWidth >> screenHeight;
    if (videoWidth != screenWidth || videoHeight != screenHeight) {
        std::cerr << "the app drew " << clip.filename().string() << " at " << videoWidth << "x" << videoHeight
                  << ", not the screen's " << screenWidth << "x" << screenHeight << ": no figure\n";
        run.cores = -1;
    }
    if (benchsupport::pollUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 10s)) return run;
    ::kill(pid, SIGKILL);
    benchsupport::waitFor(pid);
    return run;
}

// One request on mpv's JSON IPC socket; the answer's line (empty when it did not answer).
std::string askMpv(const fs::path& socketPath, const std::string& request) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return {};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string line = request + "\n";
        if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            timeval limit{2, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            char buffer[4096];
            // mpv may send events first: the answer is the line with "request_id".
            while (answer.find("\"request_id\"") == std::string::npos) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                answer.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    ::close(fd);
    return answer;
}

// The number in an IPC answer's "data", or -1.
double answerNumber(const std::string& answer) {
    const auto at = answer.find("\"data\":");
    if (at == std::string::npos) return -1;
    try {
        return std::stod(answer.substr(at + 7));
    } catch (...) {
        return -1;
    }
}

Run runMpv(const fs::path& clip, const fs::path& work) {
    const fs::path socketPath = work / "mpv.sock";
    fs::remove(socketPath);
    const pid_t pid = benchsupport::spawn({"/usr/bin/mpv", "--no-config", "--vo=gpu", "--gpu-sw=yes", "--fs", "--ao=null",
                                           "--speed=" + playbackSpeed(), "--term-status-msg=",
                                           "--input-ipc-server=" + socketPath.string(), clip.string()},
                                          work / "mpv.log");
    Run run;
    if (pid < 0) return run;
    const auto ask = [&](const char* property) {
        return answerNumber(askMpv(socketPath, std::string("{\"command\":[\"get_property\",\"") + property +
                                                   "\"],\"request_id\":1}"));
    };
    if (auto cores = coresOver30s(pid, [&] { return fs::exists(socketPath) && ask("time-pos") > 0; })) run.cores = *cores;
    run.drops = static_cast<long>(ask("frame-drop-count"));
    run.delayed = static_cast<long>(ask("vo-delayed-frame-count"));
    askMpv(socketPath, "{\"command\":[\"quit\"],\"request_id\":2}");
    if (benchsupport::pollUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, 10s)) return run;
    ::kill(pid, SIGKILL);
    benchsupport::waitFor(pid);
    return run;
}

// The app's player on one clip, full screen, until the benchmark leaves a file named
// "app-stop" in `work`; says "app-playing" once it plays and writes its drop counts.
int playInTheApp(int argc, char** argv, const fs::path& clip, const fs::path& work) {
    QApplication app(argc, argv);
    ui::Window window(ui::Rect(0, 0, 1280, 720));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    // As in the app, whose window is up long before a play: a window asked for full screen
    // before the window system first showed it may keep its first layout (the video in a corner).
    QElapsedTimer shown;
    shown.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && shown.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    auto made = std::make_unique<media::PlayerViewController>();
    made->setEntersFullScreenWhenPlaybackBegins(true);
    made->setPlayer(std::make_shared<media::Player>(
        media::MediaItem{QUrl::fromLocalFile(QString::fromStdString(clip.string())).toString().toStdString(), {}, 0},
        media::Player::Outputs{"libmpv", "null", settings::playerHardwareDecoding.value()}));
    auto* screen = static_cast<media::PlayerViewController*>(window.rootViewController()->present(std::move(made), false));
    media::Player& player = *screen->player();
    player.play();
    player.library()->mpv_set_property_string(player.handle(), "speed", playbackSpeed().c_str());
    const auto property = [&player](const char* name) {
        char* value = player.library()->mpv_get_property_string(player.handle(), name);
        const std::string text = value ? value : "-1";
        if (value) player.library()->mpv_free(value);
        return text;
    };
    QTimer watch;
    bool said = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!said && player.currentTime() > 0) {
            said = true;
            std::ofstream(work / "app-playing") << "playing\n";
        }
        if (!fs::exists(work / "app-stop")) return;
        const QWidget* video = screen->videoView();
        const QSize screenSize = window.screen() ? window.screen()->size() : QSize();
        std::ofstream(work / "app-result.part")
            << property("frame-drop-count") << " " << property("vo-delayed-frame-count") << " "
            << (video ? video->width() : 0) << " " << (video ? video->height() : 0) << " " << screenSize.width()
            << " " << screenSize.height() << "\n";
        fs::rename(work / "app-result.part", work / "app-result");
        QApplication::quit();
    });
    watch.start(50);
    return QApplication::exec();
}

std::string fixed(double value, int decimals) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(decimals) << value;
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--play") == 0) return playInTheApp(argc, argv, argv[2], argv[3]);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::cout << "PlaybackCostBench needs a display (DISPLAY: Xvfb with openbox, say); nothing measured\n";
        return 0;
    }
    if (!fs::exists("/usr/bin/mpv") || !fs::exists("/usr/bin/ffmpeg")) {
        std::cout << "PlaybackCostBench needs /usr/bin/mpv and /usr/bin/ffmpeg (apt-get install mpv ffmpeg)\n";
        return 0;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path work = fs::temp_directory_path() / ("trevanto-playback-cost-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const int turns = rounds();
    std::cout << "hardware decoding of the app: " << settings::playerHardwareDecoding.value() << "; " << turns
              << " round(s) of a 30-s play per clip and player, in turns, at speed " << playbackSpeed() << std::endl;
    std::cout << std::left << std::setw(14) << "clip" << std::right << std::setw(10) << "app cores" << std::setw(10)
              << "mpv cores" << std::setw(8) << "ratio" << std::setw(11) << "app drops" << std::setw(11) << "mpv drops"
              << std::setw(13) << "app delayed" << std::setw(13) << "mpv delayed" << "  load before / after"
              << std::endl;
    std::vector<std::string> lines;
    for (const Clip& clip : kClips) {
        if (!chosen(clip)) continue;
        const auto file = makeClip(clip);
        if (!file) continue;
        const std::string load = benchsupport::loadAverage();
        const std::string oneMinute = load.substr(0, load.find(' '));
        Runs app;
        Runs mpv;
        for (int turn = 0; turn < turns; ++turn) {
            app.add(runApp(self, *file, work));
            mpv.add(runMpv(*file, work));
        }
        const double ratio = app.cores() > 0 && mpv.cores() > 0 ? app.cores() / mpv.cores() : -1;
        const bool missed = ratio < 0 || ratio > 1.2 || app.drops() > mpv.drops();
        std::cout << std::left << std::setw(14) << clip.name << std::right << std::setw(10) << fixed(app.cores(), 2)
                  << std::setw(10) << fixed(mpv.cores(), 2) << std::setw(8) << fixed(ratio, 2) << std::setw(11)
                  << app.drops() << std::setw(11) << mpv.drops() << std::setw(13) << app.delayed() << std::setw(13)
                  << mpv.delayed() << "  " << load << " / " << benchsupport::loadAverage()
                  << (missed ? "  (goal missed)" : "") << std::endl;
        lines.push_back("playback-cost: clip=" + std::string(clip.name) + " app_cores=" + fixed(app.cores(), 2) +
                        " mpv_cores=" + fixed(mpv.cores(), 2) + " ratio=" + fixed(ratio, 2) +
                        " app_drops=" + std::to_string(app.drops()) + " mpv_drops=" + std::to_string(mpv.drops()) +
                        " load=" + oneMinute);
    }
    for (const auto& line : lines) std::cout << line << "\n";
    fs::remove_all(work);
    return 0;
}
