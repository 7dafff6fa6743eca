#include "platform/foundation/StartupTiming.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

#include <any>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace startup {

namespace {

// What a file that is not a regular one is, in words.
std::string kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a file";
}

}  // namespace

std::string timingLine(const Figures& figures) {
    std::string line = "{";
    const auto add = [&line](const char* name, const std::optional<std::int64_t>& value) {
        if (!value) return;
        if (line.size() > 1) line += ", ";
        line += std::string("\"") + name + "\": " + std::to_string(*value);
    };
    add("first_frame_ms", figures.firstFrame);
    add("lists_drawn_ms", figures.listsDrawn);
    add("catalogue_drawn_ms", figures.catalogueDrawn);
    return line + "}";
}

std::unique_ptr<StartupTiming> StartupTiming::fromEnvironment() {
    const char* file = std::getenv("TREVANTO_STARTUP_TIMING");
    if (!file || !*file) return nullptr;
    return std::make_unique<StartupTiming>(file);
}

StartupTiming::StartupTiming(std::string file) : file_(std::move(file)) {
    observer_ = NotificationCenter::defaultCenter().addObserver(kMilestoneNotification, [this](const std::any& object) {
        if (const auto* milestone = std::any_cast<Milestone>(&object)) reached(*milestone);
    });
}

StartupTiming::~StartupTiming() { NotificationCenter::defaultCenter().removeObserver(observer_); }

void StartupTiming::reached(Milestone milestone) {
    std::optional<std::int64_t>* figure = nullptr;
    switch (milestone) {
    case Milestone::firstFrame: figure = &figures_.firstFrame; break;
    case Milestone::listsDrawn: figure = &figures_.listsDrawn; break;
    case Milestone::catalogueDrawn: figure = &figures_.catalogueDrawn; break;
    }
    if (!figure || *figure) return;
    *figure = millisecondsSinceProcessStart();
    if (figures_.firstFrame && figures_.listsDrawn && figures_.catalogueDrawn) finish();
}

void StartupTiming::finish() {
    if (written_) return;
    written_ = true;
    const std::string line = timingLine(figures_) + "\n";
    // One write of the whole line to a file opened for appending: launches that end at the
    // same time never interleave their lines. This runs on the GUI thread: the file is opened
    // without waiting (a FIFO without a reader fails at once instead of blocking for good) and
    // without following a link, and only a regular file is written.
    const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    const int openError = errno;
    struct stat info {};
    if (fd >= 0 ? ::fstat(fd, &info) == 0 && !S_ISREG(info.st_mode) : ::lstat(file_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        console::line("startup timing: " + file_ + " is not a regular file (" + kindOf(info.st_mode) + "): not written");
        if (fd >= 0) ::close(fd);
        return;
    }
    if (fd < 0) {
        console::line("startup timing: cannot open " + file_ + ": " + std::strerror(openError));
        return;
    }
    const ssize_t wrote = ::write(fd, line.data(), line.size());
    if (wrote != static_cast<ssize_t>(line.size()))
        console::line("startup timing: cannot write " + file_ + (wrote < 0 ? std::string(": ") + std::strerror(errno) : ""));
    ::close(fd);
}

}  // namespace startup
