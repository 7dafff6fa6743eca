#include "platform/media/server/LocalFileServer.h"

#include <httplib.h>

#include <QHostAddress>
#include <QNetworkInterface>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

namespace media {

namespace {

std::string randomToken() {
    std::random_device device;
    std::array<char, 33> text{};
    for (int i = 0; i < 32; ++i) text[static_cast<std::size_t>(i)] = "0123456789abcdef"[device() % 16];
    return std::string(text.data(), 32);
}

// One byte range resolved against the file's size, or why it cannot be served.
struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};
enum class RangeAnswer { whole, partial, unsatisfiable };

// Reads "bytes=a-b", "bytes=a-" and "bytes=-n"; anything else (several ranges, other units,
// garbage) is answered with the whole file, as a server that ignores Range would.
RangeAnswer resolveRange(const std::string& header, std::uint64_t size, ByteRange& range) {
    const std::string prefix = "bytes=";
    if (header.rfind(prefix, 0) != 0) return RangeAnswer::whole;
    const std::string spec = header.substr(prefix.size());
    if (spec.find(',') != std::string::npos) return RangeAnswer::whole;
    const auto dash = spec.find('-');
    if (dash == std::string::npos) return RangeAnswer::whole;
    const std::string from = spec.substr(0, dash);
    const std::string to = spec.substr(dash + 1);
    auto number = [](const std::string& text, std::uint64_t& value) {
        if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return false;
        value = std::stoull(text);
        return true;
    };
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    if (from.empty()) {
        if (!number(to, b)) return RangeAnswer::whole;
        if (b == 0 || size == 0) return RangeAnswer::unsatisfiable;
        range.first = b >= size ? 0 : size - b;
        range.last = size - 1;
        return RangeAnswer::partial;
    }
    if (!number(from, a)) return RangeAnswer::whole;
    if (!to.empty()) {
        if (!number(to, b)) return RangeAnswer::whole;
        if (b < a) return RangeAnswer::whole;
    }
    if (a >= size) return RangeAnswer::unsatisfiable;
    range.first = a;
    range.last = to.empty() || b >= size ? size - 1 : b;
    return RangeAnswer::partial;
}

}  // namespace

std::string localNetworkAddress() {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address.toString().toStdString();
        }
    }
    return "127.0.0.1";
}

LocalFileServer::LocalFileServer(std::string filePath, Listener listener, std::string host)
    : filePath_(std::move(filePath)), listener_(std::move(listener)), host_(std::move(host)), token_(randomToken()) {}

LocalFileServer::~LocalFileServer() { stop(); }

std::optional<std::string> LocalFileServer::url() const {
    if (!running_) return std::nullopt;
    return "http://" + (host_.empty() ? localNetworkAddress() : host_) + ":" + std::to_string(port_) + "/" + token_;
}

bool LocalFileServer::start(std::uint16_t port) {
    stop();
    server_ = std::make_unique<httplib::Server>();
    const std::string path = filePath_;
    server_->Get("/" + token_, [path](const httplib::Request& request, httplib::Response& response) {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        if (error) {
            response.status = 404;
            return;
        }
        response.set_header("Cache-Control", "max-age=300");
        response.set_header("Accept-Ranges", "bytes");
        ByteRange range{0, size == 0 ? 0 : size - 1};
        const RangeAnswer answer = request.has_header("Range")
                                       ? resolveRange(request.get_header_value("Range"), size, range)
                                       : RangeAnswer::whole;
        if (answer == RangeAnswer::unsatisfiable) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        // The answer is cut here; the library must not cut it again by the request's ranges.
        const_cast<httplib::Request&>(request).ranges.clear();
        const std::uint64_t length = size == 0 ? 0 : range.last - range.first + 1;
        if (answer == RangeAnswer::partial) {
            response.status = 206;
            response.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                     std::to_string(range.last) + "/" + std::to_string(size));
        } else {
            response.status = 200;
        }
        auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
        const std::uint64_t start = range.first;
        response.set_content_provider(
            static_cast<std::size_t>(length), "video/mp4",
            [file, start](std::size_t offset, std::size_t wanted, httplib::DataSink& sink) {
                std::array<char, 64 * 1024> buffer{};
                file->clear();
                file->seekg(static_cast<std::streamoff>(start + offset));
                const std::size_t chunk = std::min(wanted, buffer.size());
                file->read(buffer.data(), static_cast<std::streamsize>(chunk));
                const auto got = file->gcount();
                if (got <= 0) return false;
                return sink.write(buffer.data(), static_cast<std::size_t>(got));
            });
    });
    int bound = port;
    if (port == 0) {
        bound = server_->bind_to_any_port("0.0.0.0");
        if (bound <= 0) {
            server_.reset();
            return false;
        }
    } else if (!server_->bind_to_port("0.0.0.0", port)) {
        server_.reset();
        return false;
    }
    port_ = static_cast<std::uint16_t>(bound);
    running_ = true;
    httplib::Server* server = server_.get();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([server, finished] {
        server->listen_after_bind();
        *finished = true;
    });
    // The server only takes a stop once its accept loop runs: a stop() that came earlier
    // would be lost and leave the thread accepting for ever. start() returns once it runs.
    while (!server->is_running() && !*finished) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (listener_.started) listener_.started(*this);
    return true;
}

void LocalFileServer::stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
    const bool wasRunning = running_;
    running_ = false;
    if (wasRunning && listener_.stopped) listener_.stopped(*this);
}

}  // namespace media
