/*
 * Opens a store's path read-only without blocking and sorts what it finds into a Kind, judged from
 * the open descriptor or, when the open fails, from the path itself. It then reads text only from
 * a regular file, and only within a byte limit. readStoreText ties these together: it turns each
 * kind into an outcome, applies the owner and permission rules for StoreOwner::user, and reads the
 * text. A StoreFile owns its descriptor and closes it when destroyed; a move hands the descriptor
 * over.
 */
#include "platform/foundation/StoreFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

StoreFile StoreFile::open(const std::string& path, Links links) {
    StoreFile file;
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it changes nothing for a
    // regular file.
    const int noFollow = links == Links::notFollowed ? O_NOFOLLOW : 0;
    file.fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noFollow);
    if (file.fd_ < 0) {
        file.error_ = errno;
        // Only ENOENT counts as missing; any other errno starts as failed and may be narrowed
        // below by a look at the path.
        file.kind_ = file.error_ == ENOENT ? Kind::missing : Kind::failed;
        // A socket cannot be opened (ENXIO), and a link where links are not followed is refused
        // (ELOOP): what is there is then told from the path.
        struct stat info {};
        // When links are not followed, lstat reports the link itself, so a refused open on a link
        // becomes Kind::link; stat otherwise describes what the link leads to. A failed look
        // leaves the kind failed with mode zero.
        const int looked = noFollow ? ::lstat(path.c_str(), &info) : ::stat(path.c_str(), &info);
        if (file.kind_ == Kind::failed && looked == 0) {
            file.mode_ = info.st_mode;
            if (S_ISLNK(info.st_mode)) file.kind_ = Kind::link;
            else if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) file.kind_ = Kind::special;
        }
        return file;
    }
    struct stat info {};
    // A failed fstat marks the file failed but keeps the descriptor, which the destructor still
    // closes.
    if (::fstat(file.fd_, &info) != 0) {
        file.error_ = errno;
        file.kind_ = Kind::failed;
        return file;
    }
    file.mode_ = info.st_mode;
    file.owner_ = info.st_uid;
    file.size_ = static_cast<std::uint64_t>(info.st_size);
    if (S_ISREG(info.st_mode)) file.kind_ = Kind::regular;
    else if (S_ISDIR(info.st_mode)) file.kind_ = Kind::folder;
    else file.kind_ = Kind::special;
    return file;
}

StoreFile::~StoreFile() {
    if (fd_ >= 0) ::close(fd_);
}

StoreFile::StoreFile(StoreFile&& other) noexcept
    : kind_(other.kind_), fd_(other.fd_), mode_(other.mode_), size_(other.size_), owner_(other.owner_),
      error_(other.error_) {
    // The source gives up its descriptor, so only one destructor closes it.
    other.fd_ = -1;
}

std::string StoreFile::description() const {
    switch (kind_) {
    case Kind::missing: return "nothing";
    case Kind::regular: return "a regular file";
    case Kind::folder: return "a folder";
    case Kind::link: return "a symbolic link";
    case Kind::failed: return "a file that cannot be opened";
    case Kind::special: break;
    }
    // A special file's words come from mode_, set either by fstat or, after a failed open, by the
    // look at the path; a socket refused with ENXIO thus reads "a socket".
    if (S_ISFIFO(mode_)) return "a FIFO";
    if (S_ISCHR(mode_)) return "a character device";
    if (S_ISBLK(mode_)) return "a block device";
    if (S_ISSOCK(mode_)) return "a socket";
    return "not a regular file";
}

int StoreFile::readAll(std::size_t limit, std::string& text) {
    if (kind_ != Kind::regular) return EINVAL;
    text.clear();
    // The limit is checked after each 16 KiB chunk, so at most one chunk past it is held before
    // text is cleared: with limit 20000 and a 40000-byte file, the second read brings 32768 bytes
    // and returns EFBIG. An interrupted read (EINTR) is retried.
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > limit) {
                text.clear();
                return EFBIG;
            }
        } else if (n == 0) {
            return 0;
        } else if (errno != EINTR) {
            return errno;
        }
    }
}

bool StoreFile::makePrivate() const {
    return kind_ == Kind::regular && ::fchmod(fd_, S_IRUSR | S_IWUSR) == 0;
}

// owner_ is filled only after a successful open and fstat, so a failed open never counts as the
// user's.
bool StoreFile::ownedByUser() const { return fd_ >= 0 && owner_ == ::geteuid(); }

StoreText readStoreText(const std::string& path, StoreFile::Links links, std::size_t limit, StoreOwner owner) {
    StoreText result;
    auto file = StoreFile::open(path, links);
    switch (file.kind()) {
    // The default StoreText already says missing, with empty text.
    case StoreFile::Kind::missing: return result;
    case StoreFile::Kind::failed: return {StoreText::Outcome::unreadable, std::strerror(file.error()), {}};
    case StoreFile::Kind::folder: return {StoreText::Outcome::unreadable, std::strerror(EISDIR), {}};
    case StoreFile::Kind::special:
    case StoreFile::Kind::link: return {StoreText::Outcome::damaged, "not a regular file: " + file.description(), {}};
    case StoreFile::Kind::regular: break;
    }
    // A wrong owner or write access for group or others refuses the file as damaged before
    // anything is read; read access alone is taken away with fchmod on the descriptor, and only if
    // that fails is the file left unread.
    if (owner == StoreOwner::user) {
        if (!file.ownedByUser()) return {StoreText::Outcome::damaged, "owned by another user", {}};
        if (file.permissions() & (S_IWGRP | S_IWOTH)) return {StoreText::Outcome::damaged, "writable by other users", {}};
        if ((file.permissions() & (S_IRGRP | S_IROTH)) && !file.makePrivate())
            return {StoreText::Outcome::unreadable, "readable by other users and cannot be made private", {}};
    }
    // EFBIG becomes damaged, so the caller sets the file aside; any other errno leaves it
    // unreadable and in place.
    if (const int failure = file.readAll(limit, result.text); failure == EFBIG) {
        return {StoreText::Outcome::damaged, "larger than " + std::to_string(limit) + " bytes", {}};
    } else if (failure != 0) {
        return {StoreText::Outcome::unreadable, std::strerror(failure), {}};
    }
    result.outcome = StoreText::Outcome::read;
    return result;
}
