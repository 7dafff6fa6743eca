/*
 * Gathers the file helpers the download code shares: the base Documents folder, free and safe file
 * names, byte counts in display units, the backup-skip mark and free space. Name work goes through
 * splitName, which separates base name and extension, and itemExists, which counts dangling
 * symbolic links as present. safeFileName feeds fileAlreadyThere, and getUniqueFileNameWithPath
 * probes the folder until a name is free. The cached base path is the only state kept.
 */
#include "downloads/engine/DownloadUtility.h"

#include "platform/foundation/Log.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <pwd.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Room is left for the "(n)" that a free name may add.
constexpr std::size_t kMaxNameBytes = 240;
constexpr std::size_t kMaxExtensionBytes = 16;

// The home folder comes from a non-empty HOME, else the password entry of the real user ID, else
// "/".
std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

bool itemExists(const std::string& path) {
    std::error_code ec;
    // symlink_status keeps a dangling symbolic link counted as taken; an error reading the status
    // reports the item as absent.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// The base name and the extension (without its dot) of a last path component.
std::pair<std::string, std::string> splitName(const std::string& component) {
    fs::path name(component);
    std::string extension = name.extension().string();
    // Follows std::filesystem rules: "archive.tar.gz" gives "archive.tar" and "gz", ".bashrc" has
    // no extension, and "name." keeps its dot in the base.
    if (extension.size() <= 1) return {component, ""};  // no extension, or a name ending in "."
    return {name.stem().string(), extension.substr(1)};
}

// Cuts UTF-8 text to at most `bytes` bytes without splitting a character.
std::string cutUtf8(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) return text;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands before a lead byte: "é"
    // (C3 A9) cut to 1 byte leaves "".
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

const std::string& DownloadUtility::baseFilePath() {
    static const std::string path = [] {
        std::string home = homeDirectory();
        // Dropping a trailing slash makes a HOME of "/" give "/Documents", not "//Documents".
        if (!home.empty() && home.back() == '/') home.pop_back();
        return home + "/Documents";
    }();
    return path;
}

std::string DownloadUtility::getUniqueFileNameWithPath(const std::string& path) {
    fs::path full(path);
    const std::string folder = full.parent_path().string();
    const auto [base, extension] = splitName(full.filename().string());
    auto nameFor = [&](const std::string& candidate) {
        return extension.empty() ? candidate : candidate + "." + extension;
    };
    std::string candidate = base;
    // Each suffix is built on the original base, so with "a.txt" and "a(1).txt" present the result
    // is "a(2).txt".
    for (long n = 1; itemExists(folder + "/" + nameFor(candidate)); ++n) {
        candidate = base + "(" + std::to_string(n) + ")";
    }
    return nameFor(candidate);
}

float DownloadUtility::calculateFileSizeInUnit(std::int64_t bytes) {
    const double value = static_cast<double>(bytes);
    // Same thresholds as calculateUnit: 1536 bytes gives 1.5 (KB).
    if (bytes >= (std::int64_t{1} << 30)) return static_cast<float>(value / 1073741824.0);
    if (bytes >= (std::int64_t{1} << 20)) return static_cast<float>(value / 1048576.0);
    if (bytes >= 1024) return static_cast<float>(value / 1024.0);
    return static_cast<float>(value);
}

std::string DownloadUtility::calculateUnit(std::int64_t bytes) {
    if (bytes >= (std::int64_t{1} << 30)) return "GB";
    if (bytes >= (std::int64_t{1} << 20)) return "MB";
    if (bytes >= 1024) return "KB";
    return "Bytes";
}

bool DownloadUtility::addSkipBackupAttributeToItemAtURL(const std::string& path) {
    if (!itemExists(path)) return false;
    // The freedesktop.org attribute that backup tools honour.
    constexpr const char* attribute = "user.xdg.robots.backup";
    // Flags 0 create or replace the attribute; file systems without user attributes fail here.
    if (::setxattr(path.c_str(), attribute, "false", 5, 0) == 0) return true;
    console::line("Error excluding " + fs::path(path).filename().string() + " from backup " + std::strerror(errno));
    return false;
}

std::optional<std::int64_t> DownloadUtility::getFreeDiskspace() {
    struct statvfs info {};
    if (::statvfs(baseFilePath().c_str(), &info) != 0) {
        console::line("Error Obtaining System Memory Info: Domain = POSIX, Code = " + std::to_string(errno));
        return std::nullopt;
    }
    // Blocks free to unprivileged processes times the fragment size, so space reserved for root is
    // left out.
    return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
}

std::string DownloadUtility::safeFileName(const std::string& name) {
    std::string clean;
    clean.reserve(name.size());
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') clean += '-';
        else if (byte >= 0x20 && byte != 0x7F) clean += c;
    }
    // Dropping leading dots and blanks turns "." and ".." into empty text; "../etc" became
    // "..-etc" above and ends as "-etc".
    std::size_t start = clean.find_first_not_of(". ");
    clean = start == std::string::npos ? std::string() : clean.substr(start);
    if (clean.size() > kMaxNameBytes) {
        auto [base, extension] = splitName(clean);
        if (!extension.empty() && extension.size() <= kMaxExtensionBytes) {
            // The base is cut so the whole name fits in 240 bytes: with "mp4" the base keeps at
            // most 236 bytes before ".mp4".
            clean = cutUtf8(base, kMaxNameBytes - extension.size() - 1) + "." + extension;
        } else {
            clean = cutUtf8(clean, kMaxNameBytes);
        }
    }
    return clean.empty() ? "download" : clean;
}

bool DownloadUtility::fileAlreadyThere(const std::string& folder, const std::string& fileName) {
    return itemExists(folder + "/" + safeFileName(fileName));
}
