/*
 * Stores picture bytes in files named by the SHA-1 hex of their address, and keeps a list of those
 * files ordered oldest first, with a name index and a running byte total. The first use under the
 * lock scans the folder once through countFiles, ordering files by their write time. After that,
 * store adds the newest entry at the end and trim removes entries from the front until the total
 * fits.
 */
#include "platform/ui/controls/PictureDiskCache.h"

#include "platform/foundation/PrivateFiles.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <vector>

namespace ui {

PictureDiskCache::PictureDiskCache(std::filesystem::path directory, std::uint64_t maxBytes, std::size_t maxFileBytes)
    : directory_(std::move(directory)), maxBytes_(maxBytes), maxFileBytes_(maxFileBytes) {}

std::string PictureDiskCache::fileName(const std::string& address) const {
    return QCryptographicHash::hash(QByteArray::fromStdString(address), QCryptographicHash::Sha1).toHex().toStdString();
}

std::optional<QByteArray> PictureDiskCache::read(const std::string& address) {
    if (directory_.empty()) return std::nullopt;
    QFile file(QString::fromStdString((directory_ / fileName(address)).string()));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Reading one byte past the limit tells an oversized file from one exactly at it: with a limit
    // of 10, 11 bytes come back and the file is removed.
    QByteArray bytes = file.read(static_cast<qint64>(maxFileBytes_) + 1);
    file.close();
    if (static_cast<std::size_t>(bytes.size()) > maxFileBytes_ || bytes.isEmpty()) {
        remove(address);
        return std::nullopt;
    }
    return bytes;
}

void PictureDiskCache::store(const std::string& address, std::string_view bytes) {
    if (directory_.empty()) return;
    const std::string name = fileName(address);
    std::lock_guard lock(mutex_);
    // The folder is counted before the old entry is forgotten, so a file of the same name found on
    // disk is subtracted once and not counted twice.
    countFiles();
    // Storing again under the same address moves the entry to the newest end.
    forget(name);
    // When the write fails, the name stays out of the count.
    if (!privatefiles::writeFile((directory_ / name).string(), bytes)) return;
    byName_[name] = entries_.insert(entries_.end(), Entry{name, bytes.size()});
    total_ += bytes.size();
    // A picture larger than maxBytes on its own is removed again here, along with every older
    // file.
    trim();
}

void PictureDiskCache::remove(const std::string& address) {
    if (directory_.empty()) return;
    const std::string name = fileName(address);
    std::lock_guard lock(mutex_);
    countFiles();
    forget(name);
    std::error_code ignored;
    std::filesystem::remove(directory_ / name, ignored);
}

void PictureDiskCache::clear() {
    if (directory_.empty()) return;
    std::lock_guard lock(mutex_);
    std::error_code ignored;
    // This also removes the folder itself; counted_ stays true because nothing is left to scan, so
    // the next store does not read the folder again.
    std::filesystem::remove_all(directory_, ignored);
    entries_.clear();
    byName_.clear();
    total_ = 0;
    counted_ = true;
}

std::uint64_t PictureDiskCache::storedBytes() {
    std::lock_guard lock(mutex_);
    countFiles();
    return total_;
}

void PictureDiskCache::countFiles() {
    if (counted_ || directory_.empty()) return;
    counted_ = true;
    struct Found {
        Entry entry;
        std::filesystem::file_time_type changed;
    };
    std::vector<Found> found;
    std::error_code error;
    // A failed step of the directory iterator ends the scan, and the files found before it still
    // count.
    for (std::filesystem::directory_iterator it(directory_, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        const auto size = it->file_size(ignored);
        // A file whose size cannot be read is left out of the count.
        if (ignored) continue;
        const auto changed = it->last_write_time(ignored);
        found.push_back({{it->path().filename().string(), size}, changed});
    }
    // The sort is stable, so files with equal write times keep the order the directory listed them
    // in.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.changed < b.changed; });
    for (Found& f : found) {
        total_ += f.entry.bytes;
        const std::string name = f.entry.name;
        byName_[name] = entries_.insert(entries_.end(), std::move(f.entry));
    }
    trim();
}

void PictureDiskCache::forget(const std::string& name) {
    const auto it = byName_.find(name);
    if (it == byName_.end()) return;
    // Only the record is dropped here; the callers remove the file themselves.
    total_ -= it->second->bytes;
    entries_.erase(it->second);
    byName_.erase(it);
}

void PictureDiskCache::trim() {
    while (total_ > maxBytes_ && !entries_.empty()) {
        // The entry is copied because forget erases the list node that front() refers to.
        const Entry oldest = entries_.front();
        std::error_code ignored;
        std::filesystem::remove(directory_ / oldest.name, ignored);
        forget(oldest.name);
    }
}

}  // namespace ui
