#pragma once

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ui {

// The pictures the image loader keeps on disk: one private file a picture (mode 0600, in a
// folder of mode 0700), named by the SHA-1 of its address, all of them within `maxBytes`. The
// files there are counted once, on first use (oldest first by their time of change); each
// picture stored after is counted as it is written, and the oldest files are removed as soon as
// the total passes the bound, so the folder never holds much more than the bound, however many
// pictures a session shows. With no folder there is no disk cache. Any thread.
class PictureDiskCache {
public:
    PictureDiskCache(std::filesystem::path directory, std::uint64_t maxBytes, std::size_t maxFileBytes);

    const std::filesystem::path& directory() const { return directory_; }
    std::uint64_t maxBytes() const { return maxBytes_; }

    // The stored bytes for `address`; nullopt when there are none. A file larger than a picture
    // may be (maxFileBytes) is removed unread.
    std::optional<QByteArray> read(const std::string& address);
    // Keeps `bytes` for `address`, then removes the oldest pictures past the bound.
    void store(const std::string& address, std::string_view bytes);
    void remove(const std::string& address);
    // Removes every picture (and the folder).
    void clear();
    // What the stored pictures take, as counted.
    std::uint64_t storedBytes();

private:
    struct Entry {
        std::string name;
        std::uint64_t bytes;
    };
    std::string fileName(const std::string& address) const;
    void countFiles();                      // with the lock held
    void forget(const std::string& name);   // with the lock held
    void trim();                            // with the lock held

    const std::filesystem::path directory_;
    const std::uint64_t maxBytes_;
    const std::size_t maxFileBytes_;
    std::mutex mutex_;
    bool counted_ = false;
    std::list<Entry> entries_;  // oldest first
    std::unordered_map<std::string, std::list<Entry>::iterator> byName_;
    std::uint64_t total_ = 0;
};

}  // namespace ui
