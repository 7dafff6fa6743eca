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
// without range support), and can drop the connection part-way or send slowly.
class FakeFileHost {
public:
    struct File {
        std::string body;
        std::string etag;
        std::string lastModified;
        bool ranges = true;                       // false: every answer is the whole file, 200
        std::optional<std::size_t> dropAfter;     // close the connection after this byte offset
        std::chrono::milliseconds chunkDelay{0};  // pause between 16 KiB chunks
        int status = 200;                         // another status answers with a short text
    };

    FakeFileHost();
    ~FakeFileHost();

    void serve(const std::string& path, File file);
    std::string url(const std::string& path) const { return server_.url() + path; }
    FakeServer& server() { return server_; }

private:
    FakeServer server_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const File>> files_;
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
};

// `size` bytes of a fixed pseudo-random pattern (seeded), so that a misplaced byte shows.
std::string patternBytes(std::size_t size, unsigned seed = 1);

}  // namespace testkit
