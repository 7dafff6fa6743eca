#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/mount.h>

namespace testkit {

// A tmpfs of a given size mounted on a folder, so that writes there run out of space for real.
// Mounting needs root (as CI has); `mounted()` is false, and `why()` says why, where it is not
// allowed. Unmounted when the object goes.
class SmallFileSystem {
public:
    SmallFileSystem(const std::filesystem::path& folder, const std::string& size) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0) mounted_ = true;
        else why_ = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    // Gives the file system a new size, keeping its files; false (and why()) when refused.
    bool resize(const std::string& size) {
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT, ("size=" + size).c_str()) == 0) return true;
        why_ = std::strerror(errno);
        return false;
    }

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace testkit
