/*
 * Finds the user's home, data, settings and cache folders from environment variables, with
 * fallbacks under the home folder, and makes folders and files that only the user may open.
 * Folders are made one level at a time with mode 0700 and set again with chmod, and files are made
 * with mode 0600 through open with O_EXCL or through mkstemp, so the umask cannot widen them.
 * writeFile fills a temporary file beside the target and renames it into place, removing the
 * temporary on any failure.
 */
#include "platform/foundation/PrivateFiles.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace privatefiles {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so HOME set to nothing falls back to the user database.
    return value && *value ? value : "";
}

// `xdgVariable` when set, else <home>/`underHome`; then the app's folder in it.
std::filesystem::path appFolderIn(const char* xdgVariable, const char* underHome) {
    if (auto base = environment(xdgVariable); !base.empty()) return std::filesystem::path(base) / "trevanto";
    const std::filesystem::path home = homeFolder();
    return home.empty() ? home : home / underHome / "trevanto";
}

}  // namespace

std::filesystem::path homeFolder() {
    if (auto home = environment("HOME"); !home.empty()) return home;
    // A fixed buffer: when the entry does not fit, getpwuid_r fails with ERANGE and the home is
    // taken as empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) return {};
    struct stat info {};
    // The database's home is used only when it is a folder owned by this uid; stat follows links,
    // so a link to such a folder also passes.
    if (::stat(found->pw_dir, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return {};
    return found->pw_dir;
}

std::filesystem::path dataFolder() {
    if (auto data = environment("TREVANTO_DATA_DIR"); !data.empty()) return data;
    return appFolderIn("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path configFolder() { return appFolderIn("XDG_CONFIG_HOME", ".config"); }

std::filesystem::path cacheFolder() { return appFolderIn("XDG_CACHE_HOME", ".cache"); }

bool makeFolder(const std::filesystem::path& folder, std::error_code& error, bool own) {
    error.clear();
    if (folder.empty()) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return false;
    }
    // The missing folders from the outermost in.
    std::vector<std::filesystem::path> missing;
    // Walks upward until lstat finds something that exists; for /a/b/c with only /a present,
    // missing holds /a/b/c then /a/b, and the loop below makes /a/b first.
    for (std::filesystem::path at = folder; !at.empty(); at = at.parent_path()) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) == 0) break;
        missing.push_back(at);
        // The root is its own parent, so the walk stops there even when lstat fails on it.
        if (at == at.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is accepted for a folder another process made meanwhile; the checks after the
        // loop still require a folder at the end.
        if (::mkdir(it->c_str(), S_IRWXU) != 0 && errno != EEXIST) {
            error = std::error_code(errno, std::generic_category());
            return false;
        }
        // mkdir's mode passes through the umask: it is set once more.
        ::chmod(it->c_str(), S_IRWXU);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = std::make_error_code(std::errc::not_a_directory);
        return false;
    }
    // Only an existing folder of this effective user is tightened; folders made above already have
    // 0700, and parents that existed are never touched.
    if (own && missing.empty() && (info.st_mode & 07777) != S_IRWXU && info.st_uid == ::geteuid())
        ::chmod(folder.c_str(), S_IRWXU);
    return true;
}

bool makeFileIfMissing(const std::string& path) {
    // O_EXCL with O_NOFOLLOW fails on anything already there, a dangling link included, so an
    // existing file keeps its content and mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool writeFile(const std::string& path, std::string_view bytes) {
    const std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path() && !makeFolder(target.parent_path(), ec, true)) return false;
    // mkstemp replaces the six X's with a unique suffix and makes the file with mode 0600; it sits
    // beside the target so the rename stays on one file system.
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    bool written = true;
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        // A write cut short by a signal is retried, a short write continues from where it stopped,
        // and zero or any other error gives up.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // close can report a write error the kernel deferred, so a failing close also keeps the
    // temporary from replacing the target.
    if (::close(fd) != 0) written = false;
    if (written && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

}  // namespace privatefiles
