/*
 * Makes a local-time name beside the file, steps to the first suffix that no existing entry takes,
 * and renames the file there, reporting errno's text when the rename fails.
 */
#include "platform/foundation/DamagedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/stat.h>

std::optional<std::string> setAsideDamagedFile(const std::string& path, std::string* error) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    std::string target = base;
    struct stat info {};
    // lstat counts any entry as taken, a dangling link too, so rename never replaces one: base
    // taken gives base-2, then base-3.
    for (int attempt = 2; ::lstat(target.c_str(), &info) == 0; ++attempt) target = base + "-" + std::to_string(attempt);
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        if (error) *error = std::strerror(errno);
        return std::nullopt;
    }
    return target;
}
