#pragma once

#include "FakeServer.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace testkit {

// A file host for download tests on a FakeServer: serves files by path with ETag or
// Last-Modified, answers ranges with 206 and Content-Range (or ignores them, like a server
// without range support), honours If-Range as a real server does (or ignores it), and can drop
// the connection part-way, hold it part-way until the file is replaced, or send slowly. Serving
// another version of a file under the same path is how a test changes the file.
class FakeFileHost {
public:
    struct File {
        File() = default;
        File(std::string body, std::string etag, std::string lastModified, bool ranges,
             std::optional<std::size_t> dropAfter, std::chrono::milliseconds chunkDelay, int status)
            : body(std::move(body)), etag(std::move(etag)), lastModified(std::move(lastModified)), ranges(ranges),
              dropAfter(dropAfter), chunkDelay(chunkDelay), status(status) {}

        std::string body;
        std::string etag;
        std::string lastModified;
        bool ranges = true;                       // false: every answer is the whole file, 200
        std::optional<std::size_t> dropAfter;     // close the connection after this byte offset
        std::chrono::milliseconds chunkDelay{0};  // pause between 16 KiB chunks
        int status = 200;                         // another status answers with a short text
        bool ifRange = true;                      // false: a range is served whatever If-Range says
        // Send this many bytes of the body, then hold the connection (sending nothing) until
        // another version is served under the path or the host stops; then drop it.
        std::optional<std::size_t> holdAfter;
    };

    FakeFileHost();
    ~FakeFileHost();

    void serve(const std::string& path, File file);
    std::string url(const std::string& path) const { return server_.url() + path; }
    FakeServer& server() { return server_; }

private:
    std::mutex mutex_;
    struct Served {
        std::shared_ptr<const File> file;
        std::shared_ptr<std::atomic<bool>> replaced;  // set when another version takes the path
    };
    std::map<std::string, Served> files_;
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
    // Last, so that it is destroyed first: its destructor stops the thread that answers from
    // the members above.
    FakeServer server_;
};

// `size` bytes of a fixed pseudo-random pattern (seeded), so that a misplaced byte shows.
std::string patternBytes(std::size_t size, unsigned seed = 1);

}  // namespace testkit
