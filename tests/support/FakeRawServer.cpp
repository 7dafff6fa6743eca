/*
 * Builds exact HTTP answer bytes and serves them from a loopback TCP server on its own thread, so
 * tests can face a peer that ends an answer anywhere. encode() and gzipOfZeros() make bodies with
 * zlib, RawAnswer::bytes() adds a 200 head and framing, possibly cut short, and answer() stores
 * the result per path. serve() takes one connection at a time, and handle() reads the head,
 * records it, writes the stored bytes unchanged and closes. mutex_ guards the answers and heads
 * shared with the test thread, and the wake pipe stops the loop.
 */
#include "FakeRawServer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testkit {

const char* name(Framing framing) {
    switch (framing) {
        case Framing::contentLength: return "Content-Length";
        case Framing::chunked: return "chunked";
        case Framing::closeDelimited: return "close-delimited";
    }
    return "?";
}

const char* name(Coding coding) {
    switch (coding) {
        case Coding::identity: return "identity";
        case Coding::gzip: return "gzip";
        case Coding::deflateZlib: return "deflate (zlib)";
        case Coding::deflateRaw: return "deflate (raw)";
    }
    return "?";
}

namespace {

// `text` deflated in one call with `flush`: Z_FINISH ends the stream; Z_FULL_FLUSH leaves it
// open on a byte boundary, with nothing after it depending on what came before.
std::string deflated(const std::string& text, int windowBits, int flush) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    std::string out(deflateBound(&stream, text.size()) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, flush);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Finishing must report Z_STREAM_END and flushing Z_OK, with all input consumed, or the output
    // is incomplete; deflateEnd has already run, so the throw leaves no stream open.
    if (result != (flush == Z_FINISH ? Z_STREAM_END : Z_OK) || stream.avail_in != 0) throw std::runtime_error("deflate");
    return out;
}

// `count` zero bytes as raw deflate blocks that stand on their own.
std::string deflatedZeros(std::size_t count) {
    return deflated(std::string(count, '\0'), -MAX_WBITS, Z_FULL_FLUSH);
}

void appendLittleEndian(std::string& out, uLong value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string encode(Coding coding, const std::string& text) {
    int windowBits = 0;
    switch (coding) {
        case Coding::identity: return text;
        case Coding::gzip: windowBits = 16 + MAX_WBITS; break;
        case Coding::deflateZlib: windowBits = MAX_WBITS; break;
        case Coding::deflateRaw: windowBits = -MAX_WBITS; break;
    }
    return deflated(text, windowBits, Z_FINISH);
}

namespace {

// Both deflate codings send the same header, so only the bytes tell zlib-wrapped from raw data;
// identity yields null, which bytes() reads as no header line.
const char* contentEncoding(Coding coding) {
    switch (coding) {
        case Coding::identity: return nullptr;
        case Coding::gzip: return "gzip";
        case Coding::deflateZlib:
        case Coding::deflateRaw: return "deflate";
    }
    return nullptr;
}

std::string chunk(const std::string& data, std::size_t announced) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", announced);
    return size + data + (data.size() == announced ? "\r\n" : "");
}

}  // namespace

std::string gzipOfZeros(std::size_t size) {
    // Each whole MiB appends the same precompressed full-flushed block, and only a final partial
    // MiB is compressed on its own. For 2.5 MiB that is the shared block twice, then a 0.5 MiB
    // piece.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    const std::string block = deflatedZeros(kBlock);
    const std::string zeroBlock(kBlock, '\0');
    auto zerosCrc = [&](std::size_t count) { return crc32_z(0L, reinterpret_cast<const Bytef*>(zeroBlock.data()), count); };
    const uLong blockCrc = zerosCrc(kBlock);
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    // crc32_combine joins two CRCs from the second one's length alone, so the CRC of a full MiB is
    // computed once and reused.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (std::size_t done = 0; done < size; done += kBlock) {
        const std::size_t count = std::min(kBlock, size - done);
        out += count == kBlock ? block : deflatedZeros(count);
        crc = crc32_combine(crc, count == kBlock ? blockCrc : zerosCrc(count), static_cast<z_off_t>(count));
    }
    out += std::string("\x03\x00", 2);  // an empty last block
    // The gzip trailer holds the CRC-32 of the decoded bytes, then their count modulo 2^32. With
    // size 0 the loop never runs and both words are zero.
    appendLittleEndian(out, crc);
    appendLittleEndian(out, static_cast<uLong>(size & 0xFFFFFFFFu));
    return out;
}

std::string RawAnswer::bytes() const {
    std::string out = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nConnection: close\r\n";
    if (!extraHeader.empty()) out += extraHeader + "\r\n";
    if (const char* encoding = contentEncoding(coding)) out += std::string("Content-Encoding: ") + encoding + "\r\n";
    if (framing == Framing::contentLength) out += "Content-Length: " + std::to_string(payload.size()) + "\r\n";
    if (framing == Framing::chunked) out += "Transfer-Encoding: chunked\r\n";
    out += "\r\n";
    const std::size_t sent = cutAt.value_or(payload.size());
    if (framing != Framing::chunked) return out + payload.substr(0, sent);
    std::size_t offset = 0;
    while (offset < sent) {
        // `whole` is the chunk as it would be uncut, and `part` is what comes before the cut. With
        // payload 150, chunkSize 64 and cutAt 100, chunk one is 64 of 64. Chunk two announces 64
        // and carries 36 with midChunk, or is a complete 36-byte chunk without it, and no zero
        // chunk follows.
        const std::size_t whole = std::min(chunkSize, payload.size() - offset);
        const std::size_t part = std::min(whole, sent - offset);
        out += chunk(payload.substr(offset, part), midChunk ? whole : part);
        offset += part;
    }
    if (!cutAt) out += "0\r\n\r\n";
    return out;
}

FakeRawServer::FakeRawServer(int port) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    // As the test kit's other servers: a port one of them let go can be taken over at once.
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0) {
        return;  // port() stays -1: the test tells
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (::pipe2(wake_, O_CLOEXEC) != 0) {
        port_ = -1;
        return;
    }
    thread_ = std::thread([this] { serve(); });
}

// serve() polls without a time-out and returns only once the pipe is readable, so the byte must be
// written before the join; a connection in progress is finished first.
FakeRawServer::~FakeRawServer() {
    if (thread_.joinable()) {
        char byte = 0;
        [[maybe_unused]] auto written = ::write(wake_[1], &byte, 1);
        thread_.join();
    }
    for (int fd : {listener_, wake_[0], wake_[1]}) {
        if (fd >= 0) ::close(fd);
    }
}

std::string FakeRawServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeRawServer::answer(const std::string& path, std::string bytes) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(bytes);
}

std::vector<std::string> FakeRawServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Connections are taken one at a time on this thread. A failed poll is retried, and the pipe is
// checked before the listener, so no connection is taken once shutdown is asked.
void FakeRawServer::serve() {
    while (true) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        handle(connection);
        ::close(connection);
    }
}

void FakeRawServer::handle(int connection) {
    // The request head (requests to this server carry no body).
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd fd{connection, POLLIN, 0};
        if (::poll(&fd, 1, 10000) <= 0) return;
        const ssize_t got = ::read(connection, buffer, sizeof buffer);
        if (got <= 0) return;
        head.append(buffer, static_cast<std::size_t>(got));
    }
    // The path runs from after the first space to the next space or question mark: GET /a?x=1
    // HTTP/1.1 yields /a, so the query never selects an answer.
    const auto space = head.find(' ');
    const auto end = head.find_first_of(" ?", space + 1);
    const std::string path = head.substr(space + 1, end - space - 1);
    std::string bytes = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    {
        // The head is recorded and the answer copied under the lock, then sent outside it, so a
        // slow send never holds up answer() or requests().
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
        if (auto it = answers_.find(path); it != answers_.end()) bytes = it->second;
    }
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        // send may write only part, so the loop resumes at offset; MSG_NOSIGNAL makes a write to a
        // vanished peer return an error instead of raising SIGPIPE.
        const ssize_t written = ::send(connection, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL);
        if (written <= 0) return;
        offset += static_cast<std::size_t>(written);
    }
    // End the answer with a plain close (FIN, not a reset): wait for the client to let go.
    ::shutdown(connection, SHUT_WR);
    for (;;) {
        pollfd fd{connection, POLLIN, 0};
        if (::poll(&fd, 1, 5000) <= 0 || ::read(connection, buffer, sizeof buffer) <= 0) return;
    }
}

}  // namespace testkit
