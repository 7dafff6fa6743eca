#pragma once

#include <QList>
#include <QNetworkCookie>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class InstanceLock;

namespace net {

// The file that keeps a cookie store's lasting cookies across launches, as one JSON array in a
// file only the user can read (mode 0600, written through privatefiles::writeFile). Names and
// values are bytes as the server sent them; bytes that are not UTF-8 are kept in base64
// (bytesToJson). What goes in and what comes out is the store's to check (CookieStorage).
//
// Only a regular file of the user's own that no other user may write is read, opened without
// following a link (readStoreText, StoreOwner::user). A file that is there but holds no cookie
// list (cut short, garbage, larger than kMaxFileBytes), is no regular file (a link, a FIFO, a
// device), belongs to another user or may be written by others is set aside
// (setAsideDamagedFile) and the store starts empty. A file that cannot be read (permissions, I/O)
// or a folder in its place is never written over: the cookies are then kept in memory only.
// Either is said once on the console.
//
// One store at a time keeps the file: loading takes the lock "<file>.lock" (InstanceLock: an
// flock, or where the file system has none the running holder's record, never waited for) that
// the store holds until it goes. A store that finds the lock taken (another instance of the app
// on the same data folder) reads the file but never writes it, so neither loses the other's
// changes; heldElsewhere() says so. One that cannot have the lock at all (no lock file can be
// made there) cannot tell whether it is alone and does not write the file either.
class CookieFile {
public:
    // The largest file read, and written: a save that would pass it leaves the oldest cookies out.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    // The shared store's file: cookies.json in the data folder (privatefiles::dataFolder());
    // empty without a home, when nothing is kept.
    static std::string defaultPath();

    // An empty `path` keeps nothing: load() gives no cookie and save() writes nothing.
    explicit CookieFile(std::string path);
    ~CookieFile();
    CookieFile(const CookieFile&) = delete;
    CookieFile& operator=(const CookieFile&) = delete;

    const std::string& path() const { return path_; }

    // The unexpired cookies the file holds, in its order (oldest first); none when there is no
    // file yet or it was set aside or cannot be read.
    QList<QNetworkCookie> load();
    // Writes the cookies of `cookies` (oldest first) that have an expiry still ahead, newest
    // first until the next would pass kMaxFileBytes; nothing when that is what was written
    // last, or the file could not be read or is held elsewhere. False when writing failed.
    bool save(const QList<QNetworkCookie>& cookies);

    // Another store (another instance of the app) holds the file's lock.
    bool heldElsewhere() const { return heldElsewhere_; }

private:
    void takeLock();

    std::string path_;
    std::unique_ptr<InstanceLock> lock_;
    bool heldElsewhere_ = false;
    bool writable_ = true;
    std::optional<std::string> written_;
};

}  // namespace net
