#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A store's file (the database, the user defaults) opened for reading without blocking, and what
// it turned out to be. Opening a FIFO for reading waits for a writer and reading a device may
// never end, so a store takes its data only from a regular file; what is there is told from the
// open descriptor, so nothing can be swapped in between the look and the read. Links are followed
// unless the store says otherwise: what counts is then what the path leads to. (A socket cannot be
// opened at all; it is told from the path.)
class StoreFile {
public:
    enum class Kind {
        missing,  // nothing at the path
        regular,
        folder,   // a folder: may hold anything of the user's, never moved
        special,  // a FIFO, a device or a socket: holds no store, set aside
        link,     // a symbolic link, where links are not followed: holds no store, set aside
        failed,   // cannot be opened (permissions, I/O): see error()
    };
    enum class Links { followed, notFollowed };

    static StoreFile open(const std::string& path, Links links = Links::followed);
    ~StoreFile();
    StoreFile(StoreFile&& other) noexcept;
    StoreFile& operator=(StoreFile&&) = delete;
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    Kind kind() const { return kind_; }
    // The size of a regular file as it was opened.
    std::uint64_t size() const { return size_; }
    // The errno of the failed open (Kind::failed).
    int error() const { return error_; }
    // What is there in words for the console: "a FIFO", "a character device", "a folder" ...
    std::string description() const;

    // Reads a regular file whole into `text` when it holds at most `limit` bytes: 0 then, EFBIG
    // when it holds more (reading stops as soon as it passes the limit, and `text` is left
    // empty), or the errno of a failed read.
    int readAll(std::size_t limit, std::string& text);
    // Makes a regular file readable and writable by its owner alone; false when that failed.
    bool makePrivate() const;
    // Whether this process's user owns what was opened.
    bool ownedByUser() const;
    // The permission bits of what was opened (or found at the path).
    unsigned permissions() const { return mode_ & 07777; }

private:
    StoreFile() = default;
    Kind kind_ = Kind::missing;
    int fd_ = -1;
    unsigned mode_ = 0;
    std::uint64_t size_ = 0;
    unsigned owner_ = 0;
    int error_ = 0;
};

// What reading a store's whole text gave: nothing there, a file that cannot be read now (left as
// it is), one that is damaged (no regular file, or larger than the limit: to be set aside), or
// its text.
struct StoreText {
    enum class Outcome { missing, unreadable, damaged, read };
    Outcome outcome = Outcome::missing;
    std::string reason;  // for unreadable and damaged
    std::string text;    // for read
};
// With Owner::user, a store that may hold the user's secrets is taken only from a file of the
// user's own that no other user may write: another's file, or one others may write, is damaged
// (another user may have planted or changed it); one others may only read is made private.
enum class StoreOwner { any, user };
StoreText readStoreText(const std::string& path, StoreFile::Links links, std::size_t limit,
                        StoreOwner owner = StoreOwner::any);

