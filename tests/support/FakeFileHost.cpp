/*
 * Serves immutable File snapshots by path. serve() swaps in a new snapshot and flags the old one
 * as replaced. The GET handler copies the snapshot and its flag, sets status and headers, and
 * streams the body through a provider that applies dropAfter, holdAfter and chunkDelay until the
 * shared stopped flag is set.
 */
#include "FakeFileHost.h"

#include <algorithm>
#include <thread>

namespace testkit {

FakeFileHost::FakeFileHost() {
    server_.route("GET", "/.*", [this](const httplib::Request& req, httplib::Response& res) {
        std::shared_ptr<const File> file;
        std::shared_ptr<std::atomic<bool>> replaced;
        {
            // Only the pointers are copied under the lock, so a later serve() cannot change the
            // version that this answer streams.
            std::lock_guard lock(mutex_);
            auto it = files_.find(req.path);
            if (it != files_.end()) {
                file = it->second.file;
                replaced = it->second.replaced;
            }
        }
        if (!file) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        if (file->status != 200) {
            res.status = file->status;
            res.set_content("error page", "text/plain");
            return;
        }
        if (!file->etag.empty()) res.set_header("ETag", file->etag);
        if (!file->lastModified.empty()) res.set_header("Last-Modified", file->lastModified);
        // A range whose If-Range names another version of the file is answered with all of it.
        const std::string ifRange = req.get_header_value("If-Range");
        // A weak ETag never counts. With ETag W/"a" and If-Range W/"a", the range is dropped and
        // the whole file is sent with 200.
        const bool sameVersion = ifRange.empty() || (!file->etag.empty() && ifRange == file->etag &&
                                                     ifRange.rfind("W/", 0) != 0) ||
                                 (!file->lastModified.empty() && ifRange == file->lastModified);
        if (!file->ranges || (file->ifRange && !sameVersion)) {
            // The server library applies ranges by itself; a server without range support
            // never sees them.
            const_cast<httplib::Request&>(req).ranges.clear();
            res.status = 200;
        }
        if (file->ranges) {
            res.set_header("Accept-Ranges", "bytes");
        }
        // The provider keeps its own reference to the flag rather than reaching it through this.
        auto stopped = stopped_;
        res.set_content_provider(
            file->body.size(), "application/octet-stream",
            [file, stopped, replaced](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Example: with dropAfter 100, a request for bytes 0-16383 sends 100 bytes and
                // returns false, and a range starting at 200 sends nothing.
                std::size_t end = offset + length;
                const bool cut = file->dropAfter && *file->dropAfter < end;
                if (cut) end = std::max(offset, *file->dropAfter);
                const bool hold = file->holdAfter && *file->holdAfter < end;
                if (hold) end = std::max(offset, *file->holdAfter);
                while (offset < end && !*stopped) {
                    std::size_t chunk = std::min<std::size_t>(16 * 1024, end - offset);
                    if (!sink.write(file->body.data() + offset, chunk)) return false;
                    offset += chunk;
                    if (file->chunkDelay.count() > 0) std::this_thread::sleep_for(file->chunkDelay);
                }
                while (hold && !*stopped && !*replaced) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return !cut && !hold && !*stopped;  // false drops the connection
            });
    });
}

// Runs before server_ is destroyed, so providers that are sending or holding see the flag and
// return, and the server's threads can finish.
FakeFileHost::~FakeFileHost() {
    *stopped_ = true;
}

void FakeFileHost::serve(const std::string& path, File file) {
    std::lock_guard lock(mutex_);
    Served& served = files_[path];
    // Releases connections held on the old version; the new version gets a fresh flag of its own.
    if (served.replaced) *served.replaced = true;
    served = {std::make_shared<const File>(std::move(file)), std::make_shared<std::atomic<bool>>(false)};
}

std::string patternBytes(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    // The same seed always yields the same bytes; each byte is bits 16 to 23 of the state after
    // one more step.
    unsigned state = seed * 2654435761u + 12345u;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        bytes[i] = static_cast<char>(state >> 16);
    }
    return bytes;
}

}  // namespace testkit
