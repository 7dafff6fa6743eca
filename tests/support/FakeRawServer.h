#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

// How an answer's body is delimited on the wire.
enum class Framing { contentLength, chunked, closeDelimited };

// What the body is encoded with (Content-Encoding); deflate comes both zlib-wrapped and bare.
enum class Coding { identity, gzip, deflateZlib, deflateRaw };

const char* name(Framing framing);
const char* name(Coding coding);
// `text` encoded as `coding` would send it (by zlib, independently of the client's decoder).
std::string encode(Coding coding, const std::string& text);

// A gzip body that decodes to `size` zero bytes, some thousand times smaller: a compression bomb.
// Made a MiB at a time (each compressed MiB stands on its own, so it is repeated), it takes
// neither the time nor the memory of compressing the zeros themselves.
std::string gzipOfZeros(std::size_t size);

// The raw bytes of an answer with status 200: head and framed body. `payload` is the body as
// encoded. With `cutAt`, only the first `cutAt` payload bytes go out and the server then closes:
// under Content-Length and close-delimited framing they are simply fewer than announced or
// meant; chunked, `midChunk` announces the chunk that holds byte `cutAt` whole and sends it only
// up to there, otherwise the bytes go out as whole chunks and only the last chunk is missing.
struct RawAnswer {
    RawAnswer() = default;
    RawAnswer(Framing framing, Coding coding, std::string payload)
        : framing(framing), coding(coding), payload(std::move(payload)) {}

    Framing framing = Framing::contentLength;
    Coding coding = Coding::identity;
    std::string payload;
    std::string contentType = "text/html; charset=utf-8";
    std::string extraHeader;  // one more head line ("Name: value"), when set
    std::optional<std::size_t> cutAt;
    bool midChunk = false;
    std::size_t chunkSize = 64;

    std::string bytes() const;
};

// A TCP server on 127.0.0.1 that answers each request with bytes set per path, exactly as
// given, and then closes the connection: a peer that can end an answer anywhere.
class FakeRawServer {
public:
    // An ephemeral port, or `port` (to stand in for a server that was taken down).
    explicit FakeRawServer(int port = 0);
    ~FakeRawServer();
    FakeRawServer(const FakeRawServer&) = delete;
    FakeRawServer& operator=(const FakeRawServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string url() const;

    // The bytes a request for `path` (without query) gets; an unknown path gets a 404.
    void answer(const std::string& path, std::string bytes);
    // The request heads received, in order.
    std::vector<std::string> requests() const;

private:
    void serve();
    void handle(int connection);

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> answers_;
    std::vector<std::string> requests_;
};

}  // namespace testkit
