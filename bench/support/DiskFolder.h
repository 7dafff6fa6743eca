#pragma once
// A scratch folder on the machine's ordinary disk, for benchmarks whose clients write what they
// receive: the system's temporary folder may be held in memory (tmpfs), where a write costs a
// fraction of what it costs on a disk's file system and the figures flatter every client.

#include <filesystem>
#include <sstream>
#include <string>
#include <system_error>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace benchsupport {

struct DiskFolder {
    std::filesystem::path path;
    std::string fileSystem;  // as statfs names it: "ext2/3/4", "xfs", "tmpfs", ...
    bool inMemory = false;
};

inline DiskFolder describeFolder(const std::filesystem::path& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) return {path, "unknown", false};
    switch (static_cast<unsigned long>(info.f_type)) {
        case EXT4_SUPER_MAGIC: return {path, "ext2/3/4", false};
        case XFS_SUPER_MAGIC: return {path, "xfs", false};
        case BTRFS_SUPER_MAGIC: return {path, "btrfs", false};
        case F2FS_SUPER_MAGIC: return {path, "f2fs", false};
        case OVERLAYFS_SUPER_MAGIC: return {path, "overlayfs", false};
        case TMPFS_MAGIC: return {path, "tmpfs", true};
        case RAMFS_MAGIC: return {path, "ramfs", true};
        default: {
            std::ostringstream name;
            name << "statfs type 0x" << std::hex << static_cast<unsigned long>(info.f_type);
            return {path, name.str(), false};
        }
    }
}

// Made on first use under /var/tmp (kept on disk by convention), else under the current folder,
// else under the temporary folder: the first of them whose file system is not held in memory.
// The same folder for the whole run; `fileSystem` says where it ended.
inline const DiskFolder& diskWorkFolder(const std::string& name) {
    static const DiskFolder folder = [&] {
        std::error_code ec;
        const std::string leaf = "trevanto-bench-" + name + "-" + std::to_string(::getpid());
        std::filesystem::path candidates[] = {"/var/tmp", std::filesystem::current_path(ec),
                                              std::filesystem::temp_directory_path(ec)};
        DiskFolder chosen;
        for (const auto& base : candidates) {
            if (base.empty() || !std::filesystem::create_directories(base / leaf, ec) || ec) continue;
            DiskFolder found = describeFolder(base / leaf);
            if (!found.inMemory) {
                if (!chosen.path.empty()) std::filesystem::remove(chosen.path, ec);
                return found;
            }
            if (chosen.path.empty()) chosen = found;
            else std::filesystem::remove(base / leaf, ec);
        }
        return chosen;  // only memory-backed folders: the first, so that the run still says so
    }();
    return folder;
}

}  // namespace benchsupport
