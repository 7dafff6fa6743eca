/*
 * Runs one HTTP/1.1 connection on a blocking socket in a loop. readHead gathers bytes until a
 * blank line ends a request head, parseRequestHead turns it into a RequestHead, and answer()
 * replies with status fields and, for GET, the file bytes through sendfile. Bytes past a head stay
 * in one buffer kept across requests, so pipelined requests are served in order. A failed send, a
 * malformed or oversized head, or an answer without keep-alive returns to the caller, which still
 * owns the socket.
 */
#include "platform/media/server/FileConnection.h"

#include "platform/media/server/ByteRange.h"
#include "platform/media/server/RequestHead.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

// This is checked only before each read, so the buffer can pass it by up to one 4096-byte chunk. A
// head whose blank line arrives in that last read is still accepted.
constexpr std::size_t kMaxHeadBytes = 16 * 1024;

// An open file descriptor, closed when it goes.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Loops over partial sends until every byte is out, and returns false on a closed peer or a send
// timeout. With `more`, MSG_MORE holds the bytes so a following sendfile body can share their
// packets. MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE.
bool sendAll(int socket, const std::string& bytes, bool more) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | (more ? MSG_MORE : 0));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// sendfile advances `offset` itself and leaves the file's own position alone, so each pass resumes
// where the last one stopped.
bool sendFilePart(int socket, int file, std::uint64_t first, std::uint64_t length) {
    off_t offset = static_cast<off_t>(first);
    while (length > 0) {
        // At most 1 GiB goes per call, so a 3 GiB body takes at least three calls.
        const std::size_t chunk = length > (std::uint64_t{1} << 30) ? std::size_t{1} << 30 : static_cast<std::size_t>(length);
        const ssize_t n = ::sendfile(socket, file, &offset, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;  // the peer went, the send timed out, or the file shrank
        length -= static_cast<std::uint64_t>(n);
    }
    return true;
}

// Reads until a whole request head is in `buffer`; its length (blank line included), 0 when the
// connection ended or idled out first, npos when the head is too long.
std::size_t readHead(int socket, std::string& buffer, int idleSeconds) {
    for (;;) {
        const auto end = buffer.find("\r\n\r\n");
        // end + 4 counts the CRLFCRLF; the caller strips those four bytes before parsing.
        if (end != std::string::npos) return end + 4;
        if (buffer.size() > kMaxHeadBytes) return std::string::npos;
        pollfd waiting{socket, POLLIN, 0};
        // The wait restarts after every read, so `idleSeconds` bounds each silence rather than the
        // whole head. A peer trickling bytes keeps this loop going until the size limit.
        const int ready = ::poll(&waiting, 1, idleSeconds * 1000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return 0;
        char chunk[4096];
        const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

std::string statusLine(int status) {
    switch (status) {
    case 200: return "HTTP/1.1 200 OK\r\n";
    case 206: return "HTTP/1.1 206 Partial Content\r\n";
    case 400: return "HTTP/1.1 400 Bad Request\r\n";
    case 404: return "HTTP/1.1 404 Not Found\r\n";
    case 405: return "HTTP/1.1 405 Method Not Allowed\r\nAllow: GET, HEAD\r\n";
    case 416: return "HTTP/1.1 416 Range Not Satisfiable\r\n";
    // Every status not listed lands here; the only caller passing another status sends 431 for an
    // oversized head.
    default: return "HTTP/1.1 431 Request Header Fields Too Large\r\n";
    }
}

// An answer without a body.
bool sendEmpty(int socket, int status, bool keepAlive, const std::string& extraFields = {}) {
    return sendAll(socket,
                   statusLine(status) + extraFields + "Content-Length: 0\r\nConnection: " +
                       (keepAlive ? "keep-alive" : "close") + "\r\n\r\n",
                   false);
}

// Answers one request; false when the connection must end.
bool answer(int socket, const RequestHead& request, const std::string& filePath, const std::string& servedPath,
            bool keepAlive) {
    // Each early answer still ends the connection when keep-alive is off, because `&&` then yields
    // false even after the reply was sent.
    if (request.path() != servedPath) return sendEmpty(socket, 404, keepAlive) && keepAlive;
    const bool head = request.method == "HEAD";
    if (!head && request.method != "GET") return sendEmpty(socket, 405, keepAlive) && keepAlive;

    FileHandle file(::open(filePath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return sendEmpty(socket, 404, keepAlive) && keepAlive;
    const auto size = static_cast<std::uint64_t>(info.st_size);

    const std::string cache = "Cache-Control: max-age=300\r\nAccept-Ranges: bytes\r\n";
    // This defaults to the whole file. An empty file gets {0,0}, so size - 1 cannot wrap.
    ByteRange range{0, size == 0 ? 0 : size - 1};
    const RangeAnswer kind = request.hasField("Range") ? resolveRange(request.field("Range"), size, range) : RangeAnswer::whole;
    if (kind == RangeAnswer::unsatisfiable)
        return sendEmpty(socket, 416, keepAlive, cache + "Content-Range: bytes */" + std::to_string(size) + "\r\n") && keepAlive;

    // For example, size 1000 with range 200-499 gives length 300 and "Content-Range: bytes
    // 200-499/1000"; an empty file gives length 0 and no body.
    const std::uint64_t length = size == 0 ? 0 : range.last - range.first + 1;
    std::string fields = statusLine(kind == RangeAnswer::partial ? 206 : 200) + "Content-Type: video/mp4\r\n" + cache;
    if (kind == RangeAnswer::partial)
        fields += "Content-Range: bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
                  std::to_string(size) + "\r\n";
    fields += "Content-Length: " + std::to_string(length) + "\r\nConnection: " + (keepAlive ? "keep-alive" : "close") +
              "\r\n\r\n";
    // HEAD keeps the GET Content-Length but sends no bytes. When a body follows, the head goes out
    // with MSG_MORE.
    const bool body = !head && length > 0;
    if (!sendAll(socket, fields, body)) return false;
    if (body && !sendFilePart(socket, file.get(), range.first, length)) return false;
    return keepAlive;
}

}  // namespace

void serveFileConnection(int socket, const std::string& filePath, const std::string& servedPath, int idleSeconds) {
    // A receiver that stops reading must not hold this thread for ever.
    timeval sendLimit{30, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    // The buffer is shared by all requests on the connection: bytes read past one head are kept
    // for the next.
    std::string buffer;
    for (;;) {
        const std::size_t headLength = readHead(socket, buffer, idleSeconds);
        if (headLength == 0) return;
        if (headLength == std::string::npos) {
            sendEmpty(socket, 431, false);
            return;
        }
        // The blank line is cut off before parsing, and the whole head, blank line included, is
        // then dropped from the buffer.
        const auto request = parseRequestHead(std::string_view(buffer).substr(0, headLength - 4));
        buffer.erase(0, headLength);
        if (!request) {
            sendEmpty(socket, 400, false);
            return;
        }
        // A request body is never read: the connection ends after the answer.
        const bool hasBody = request->hasField("Transfer-Encoding") ||
                             (request->hasField("Content-Length") && request->field("Content-Length") != "0");
        // A request with a body turns keep-alive off, since its unread bytes would otherwise be
        // read as the next head.
        if (!answer(socket, *request, filePath, servedPath, request->keepsAlive() && !hasBody)) return;
    }
}

}  // namespace media
