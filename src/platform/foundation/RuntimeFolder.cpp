/*
 * Sets XDG_RUNTIME_DIR before Qt reads it, and only when it is unset or empty: the login runtime
 * folder is used when it is private to this user, else a runtime folder made in the app's cache
 * folder. Either candidate must pass isPrivateFolder, and when neither does the variable is left
 * unset and an empty path is returned.
 */
#include "platform/foundation/RuntimeFolder.h"

#include "platform/foundation/PrivateFiles.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace privatefiles {

namespace {

// A folder (not a link to one) that this user owns and nobody else may enter.
bool isPrivateFolder(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return false;
    // The mode must be exactly 0700, so 0750, 0500 or 0700 with the sticky bit are all rejected.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700;
}

}  // namespace

std::filesystem::path provideRuntimeFolder(const std::filesystem::path& loginRoot) {
    const char* set = std::getenv("XDG_RUNTIME_DIR");
    if (set && *set) return {};
    std::filesystem::path folder = loginRoot / std::to_string(::getuid());
    if (!isPrivateFolder(folder)) {
        const std::filesystem::path cache = cacheFolder();
        if (cache.empty()) return {};
        folder = cache / "runtime";
        std::error_code error;
        // The check after makeFolder catches a folder that exists but cannot be made private, such
        // as one owned by another user.
        if (!makeFolder(folder, error, true) || !isPrivateFolder(folder)) return {};
    }
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    return folder;
}

}  // namespace privatefiles
