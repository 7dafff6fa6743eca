/*
 * Answers one request to the file server. A wrong path, or a missing or non-regular file, gets
 * 404, and any method other than GET or HEAD gets 405. Otherwise the file, or the part
 * resolveRange picks, is queued from its descriptor with type, cache and range fields. The result
 * tells the caller whether a body is being sent and, when one is, gives the descriptor and its end
 * offset.
 */
#include "platform/media/server/FileAnswer.h"

#include "platform/media/server/ByteRange.h"

#include "platform/media/runtime/LibMicrohttpd.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

// libmicrohttpd's functions: answers are made only by a server that started, which loaded it.
const LibMicrohttpd& mhd() { return *LibMicrohttpd::get(); }

// Lets a Response free its libmicrohttpd response when it goes, on every return path.
struct ResponseRelease {
    void operator()(MHD_Response* response) const { mhd().MHD_destroy_response(response); }
};
using Response = std::unique_ptr<MHD_Response, ResponseRelease>;

// An open file descriptor, closed when it goes unless handed over.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Zero bytes from a persistent buffer, so there is nothing to copy or free.
Response emptyResponse() { return Response(mhd().MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT)); }

bool queue(MHD_Connection* connection, unsigned int status, const Response& response) {
    return response && mhd().MHD_queue_response(connection, status, response.get()) == MHD_YES;
}

// The 405 answer names the methods it accepts.
Answered queueEmpty(MHD_Connection* connection, unsigned int status) {
    Response response = emptyResponse();
    if (response && status == MHD_HTTP_METHOD_NOT_ALLOWED)
        mhd().MHD_add_response_header(response.get(), MHD_HTTP_HEADER_ALLOW, "GET, HEAD");
    return {queue(connection, status, response) ? Answered::Kind::noBody : Answered::Kind::failed};
}

void addCacheFields(MHD_Response* response) {
    mhd().MHD_add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, "max-age=300");
    mhd().MHD_add_response_header(response, MHD_HTTP_HEADER_ACCEPT_RANGES, "bytes");
}

}  // namespace

Answered answerFileRequest(MHD_Connection* connection, const char* path, const char* method,
                           const std::string& filePath, const std::string& servedPath) {
    // Only the one served path answers; any other path gets 404.
    if (servedPath != path) return queueEmpty(connection, MHD_HTTP_NOT_FOUND);
    const bool head = std::strcmp(method, MHD_HTTP_METHOD_HEAD) == 0;
    if (!head && std::strcmp(method, MHD_HTTP_METHOD_GET) != 0) return queueEmpty(connection, MHD_HTTP_METHOD_NOT_ALLOWED);

    // O_NONBLOCK keeps open from waiting on a FIFO; fstat then turns away everything but regular
    // files.
    FileHandle file(::open(filePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return queueEmpty(connection, MHD_HTTP_NOT_FOUND);
    const auto size = static_cast<std::uint64_t>(info.st_size);

    // Without a Range header, or with one that cannot be read, this whole range stays; for an
    // empty file its ends go unused, because length below is 0.
    ByteRange range{0, size == 0 ? 0 : size - 1};
    const char* rangeField = mhd().MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_RANGE);
    const RangeAnswer kind = rangeField ? resolveRange(rangeField, size, range) : RangeAnswer::whole;
    if (kind == RangeAnswer::unsatisfiable) {
        Response response = emptyResponse();
        if (!response) return {};
        addCacheFields(response.get());
        mhd().MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONTENT_RANGE, ("bytes */" + std::to_string(size)).c_str());
        return {queue(connection, MHD_HTTP_RANGE_NOT_SATISFIABLE, response) ? Answered::Kind::noBody : Answered::Kind::failed};
    }

    // The range 500..999 gives 500 bytes.
    const std::uint64_t length = size == 0 ? 0 : range.last - range.first + 1;
    // The response owns the descriptor from here on (the library closes it with the response).
    Response response(mhd().MHD_create_response_from_fd_at_offset64(length, file.get(), range.first));
    if (!response) return {};
    // Released only once the response exists; on any failure before this, FileHandle still closes
    // the descriptor.
    const int sent = file.release();
    mhd().MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONTENT_TYPE, "video/mp4");
    addCacheFields(response.get());
    if (kind == RangeAnswer::partial)
        mhd().MHD_add_response_header(response.get(), MHD_HTTP_HEADER_CONTENT_RANGE,
                                ("bytes " + std::to_string(range.first) + "-" + std::to_string(range.last) + "/" +
                                 std::to_string(size))
                                    .c_str());
    if (!queue(connection, kind == RangeAnswer::partial ? MHD_HTTP_PARTIAL_CONTENT : MHD_HTTP_OK, response)) return {};
    // HEAD requests and empty files send no bytes, so there is nothing to watch.
    if (head || length == 0) return {Answered::Kind::noBody};
    // The end is excluded: 500..999 gives 500 + 500 = 1000, the form that ConnectionWatch::sending
    // takes.
    return {Answered::Kind::body, sent, range.first + length};
}

}  // namespace media
