#include "platform/db/CleanClose.h"

#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/StoreFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <unordered_map>

#include <sys/stat.h>

namespace db::cleanclose {

namespace {

constexpr const char* kRecordSuffix = ".clean-close";
constexpr const char* kRecordHeader = "trevanto-clean-close 1";
constexpr std::size_t kRecordLimit = 4096;

// What tells the file's state apart: a write changes its modification time (and its size, as
// often as not), anything done to its bytes or its metadata its change time, which no program
// can set back, and a new file in its place its inode.
struct FileState {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileState&) const = default;

    // The later of the two times, in nanoseconds.
    std::int64_t lastTouched() const {
        return std::max(modifiedSeconds * 1000000000 + modifiedNanoseconds, changedSeconds * 1000000000 + changedNanoseconds);
    }
};

// When the file at `path` (not followed, a regular file) was last modified, in nanoseconds.
std::optional<std::int64_t> modifiedAt(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

std::string canonicalPath(const std::string& path) {
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : canonical.string();
}

std::optional<FileState> stateOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileState{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                     static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec), static_cast<std::int64_t>(info.st_ctim.tv_sec),
                     static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
}

// Whether the write-ahead log and rollback journal beside the file hold nothing (absent, or
// empty regular files): then the file alone holds the database.
bool journalsEmpty(const std::string& path) {
    for (const char* suffix : {"-wal", "-journal"}) {
        struct stat info {};
        const std::string journal = path + suffix;
        if (::lstat(journal.c_str(), &info) != 0) {
            if (errno == ENOENT) continue;
            return false;
        }
        if (!S_ISREG(info.st_mode) || info.st_size != 0) return false;
    }
    return true;
}

std::string recordText(const FileState& state) {
    std::ostringstream out;
    out << kRecordHeader << '\n'
        << state.device << ' ' << state.inode << ' ' << state.size << ' ' << state.modifiedSeconds << ' '
        << state.modifiedNanoseconds << ' ' << state.changedSeconds << ' ' << state.changedNanoseconds << '\n';
    return out.str();
}

std::optional<FileState> parseRecord(const std::string& text) {
    std::istringstream in(text);
    std::string header;
    if (!std::getline(in, header) || header != kRecordHeader) return std::nullopt;
    FileState state;
    if (!(in >> state.device >> state.inode >> state.size >> state.modifiedSeconds >> state.modifiedNanoseconds >>
          state.changedSeconds >> state.changedNanoseconds))
        return std::nullopt;
    std::string rest;
    if (in >> rest) return std::nullopt;
    return state;
}

// The files in use in the process. An entry lives as long as a handle holds it; the map keeps
// only weak references, so a file whose last handle closed has none alive. Every entry holds the
// map too, so a handle closed as the process ends (a thread's cached handle) still finds it.
class FileUses : public std::enable_shared_from_this<FileUses> {
public:
    static std::shared_ptr<FileUses> shared() {
        static const auto uses = std::make_shared<FileUses>();
        return uses;
    }

    std::shared_ptr<void> use(const std::string& databasePath) {
        const std::string path = canonicalPath(databasePath);
        std::lock_guard lock(mutex_);
        if (auto live = uses_[path].lock()) return live;
        // The first handle in the process: from now on the file may change, so the record of
        // the last close no longer says anything about it.
        std::remove(recordPath(path).c_str());
        auto fresh = std::make_shared<Use>(path, shared_from_this());
        uses_[path] = fresh;
        return fresh;
    }

private:
    struct Use {
        Use(std::string path, std::shared_ptr<FileUses> uses) : path(std::move(path)), uses(std::move(uses)) {}
        ~Use() { uses->closed(path); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        std::string path;
        std::shared_ptr<FileUses> uses;
    };

    // The last handle of `path` has closed (its SQLite connection with it), unless a new use
    // began in between.
    void closed(const std::string& path) {
        std::lock_guard lock(mutex_);
        auto found = uses_.find(path);
        if (found != uses_.end()) {
            if (!found->second.expired()) return;
            uses_.erase(found);
        }
        // SQLite leaves the log behind when it could not copy it into the file (another process
        // had the file open): the file alone is then not the database as the app left it.
        const auto state = stateOf(path);
        if (!state || !journalsEmpty(path)) return;
        // File times move in ticks of the system's coarse clock: a change made in the tick the
        // record was made in would leave the times as recorded. So the record must be younger
        // than the file's last change, and a file changed at the record's time or later is not
        // taken as the app left it (closedCleanly). The record is made again until it is (a
        // tick is a few milliseconds); when it never is, there is none.
        const std::string record = recordPath(path);
        for (int attempt = 0; attempt < 25; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!privatefiles::writeFile(record, recordText(*state))) return;
            const auto written = modifiedAt(record);
            if (written && *written > state->lastTouched()) return;
        }
        std::remove(record.c_str());
    }

    std::mutex mutex_;
    std::unordered_map<std::string, std::weak_ptr<void>> uses_;
};

}  // namespace

std::string recordPath(const std::string& databasePath) { return databasePath + kRecordSuffix; }

std::shared_ptr<void> use(const std::string& databasePath) { return FileUses::shared()->use(databasePath); }

bool closedCleanly(const std::string& databasePath) {
    const std::string path = canonicalPath(databasePath);
    auto stored = readStoreText(recordPath(path), StoreFile::Links::notFollowed, kRecordLimit, StoreOwner::user);
    if (stored.outcome != StoreText::Outcome::read) return false;
    const auto recorded = parseRecord(stored.text);
    const auto current = stateOf(path);
    const auto written = modifiedAt(recordPath(path));
    return recorded && current && *recorded == *current && written && *written > current->lastTouched() &&
           journalsEmpty(path);
}

}  // namespace db::cleanclose
