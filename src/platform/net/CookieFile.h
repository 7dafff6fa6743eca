#pragma once

#include <QList>
#include <QNetworkCookie>

#include <cstddef>
#include <optional>
#include <string>

namespace net {

// The file that keeps a cookie store's cookies across launches: the cookies with an expiry still
// ahead, as one JSON array in a file only the user can read (mode 0600, written through
// privatefiles::writeFile). Session cookies (no expiry) are never written, so they end with the
// process. Names and values are bytes as the server sent them; bytes that are not UTF-8 are kept
// in base64 (bytesToJson).
//
// Only a regular file at the path is read, opened without following a link. A file that is
// there but holds no cookie list (cut short, garbage, larger than kMaxFileBytes) or is no regular
// file (a link, a FIFO, a device) is set aside (setAsideDamagedFile) and the store starts empty.
// A file that cannot be read (permissions, I/O) or a folder in its place is never written over:
// the cookies are then kept in memory only. Either is said once on the console.
class CookieFile {
public:
    // The largest file read, and written: a few dozen cookies take a few kilobytes.
    static constexpr std::size_t kMaxFileBytes = 1024 * 1024;

    // The shared store's file: cookies.json in the data folder (privatefiles::dataFolder());
    // empty without a home, when nothing is kept.
    static std::string defaultPath();

    // An empty `path` keeps nothing: load() gives no cookie and save() writes nothing.
    explicit CookieFile(std::string path);

    const std::string& path() const { return path_; }

    // The unexpired cookies the file holds, in its order; none when there is no file yet or it
    // was set aside or cannot be read.
    QList<QNetworkCookie> load();
    // Writes the cookies of `cookies` that have an expiry still ahead (the others are left out);
    // nothing when they are what was written last, or the file could not be read. False when
    // writing failed.
    bool save(const QList<QNetworkCookie>& cookies);

private:
    std::string path_;
    bool writable_ = true;
    std::optional<std::string> written_;
};

}  // namespace net
