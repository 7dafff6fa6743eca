#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the download manager, the downloads screen and the media screens share about
// download files. Class-level members only.
class DownloadUtility {
public:
    DownloadUtility() = delete;

    // Posted by the downloads screen after a finished download.
    static constexpr const char* DownloadCompletedNotif = "com.downloadmanager.DownloadCompletedNotif";

    // The user's home folder followed by "/Documents"; computed once per process.
    static const std::string& baseFilePath();

    // A file name (last component only) that no item in the folder of `path` has: the name of
    // `path`, else name(1).ext, name(2).ext ... always made from the original base name.
    static std::string getUniqueFileNameWithPath(const std::string& path);

    // A byte count in the unit that calculateUnit gives for it.
    static float calculateFileSizeInUnit(std::int64_t bytes);
    // "GB" from 2^30 bytes, "MB" from 2^20, "KB" from 1024, else "Bytes" (negative counts too).
    static std::string calculateUnit(std::int64_t bytes);

    // Marks the item as one that backups skip; false when it does not exist or cannot be marked.
    static bool addSkipBackupAttributeToItemAtURL(const std::string& path);
    // Free bytes of the file system that holds the Documents folder.
    static std::optional<std::int64_t> getFreeDiskspace();

    // `name` reduced to one safe path component: separators become "-", NUL and control
    // characters go, leading dots and blanks go, and it is cut to a length every file system
    // takes (keeping the extension). Never empty, never "." or "..".
    static std::string safeFileName(const std::string& name);
    // True when the folder already holds a file under the (safe) name.
    static bool fileAlreadyThere(const std::string& folder, const std::string& fileName);
};
