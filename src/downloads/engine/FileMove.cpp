#include "downloads/engine/FileMove.h"

#include "downloads/engine/DownloadUtility.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kNameAttempts = 100;

// Renames without ever replacing an existing item; 0 or the errno.
int renameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    const int failure = errno;
    if (failure != EINVAL && failure != ENOSYS && failure != ENOTSUP) return failure;
    // A file system without the flag: a hard link refuses an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

int closeChecked(int fd) {
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int copyBytes(int in, int out) {
    // The kernel copies between file systems where it can; plain reads and writes otherwise.
    while (true) {
        ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
        if (copied == 0) return 0;
        if (copied > 0) continue;
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) break;
        return errno;
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    while (true) {
        ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) return 0;
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(out, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += put;
        }
    }
}

// Copies `from` to a new temporary file in `folder`, flushed to disk; 0 and its path, or the
// errno with nothing left behind.
int copyToTemporary(const std::string& from, const std::string& folder, std::string& temporary) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    std::string pattern = folder + "/.moving-XXXXXX";
    const int out = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (out < 0) {
        const int failure = errno;
        ::close(in);
        return failure;
    }
    int failure = copyBytes(in, out);
    ::close(in);
    if (!failure && ::fsync(out) != 0) failure = errno;
    const int closed = closeChecked(out);
    if (!failure) failure = closed;
    if (failure) {
        ::unlink(pattern.c_str());
        return failure;
    }
    temporary = pattern;
    return 0;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

FileMoveResult moveIntoFolder(const std::string& from, const std::string& folder, const std::string& name) {
    std::string temporary;  // the copy in `folder`, once the file had to cross file systems
    auto fail = [&](int failure) {
        if (!temporary.empty()) ::unlink(temporary.c_str());
        return FileMoveResult{{}, failure};
    };
    std::string candidate = name;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        if (DownloadUtility::fileAlreadyThere(folder, candidate)) {
            candidate = DownloadUtility::getUniqueFileNameWithPath(folder + "/" + candidate);
        }
        const std::string destination = folder + "/" + candidate;
        if (temporary.empty()) {
            const int failure = renameWithoutReplacing(from, destination);
            if (failure == 0) return {destination, 0};
            if (failure == EEXIST) continue;  // taken between the look and the move: look again
            if (failure != EXDEV) return fail(failure);
            if (const int copyFailure = copyToTemporary(from, folder, temporary)) return fail(copyFailure);
        }
        const int failure = renameWithoutReplacing(temporary, destination);
        if (failure == 0) {
            syncFolder(folder);
            ::unlink(from.c_str());
            return {destination, 0};
        }
        if (failure != EEXIST) return fail(failure);
    }
    return fail(EEXIST);
}
