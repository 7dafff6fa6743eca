/*
 * Wraps an httplib server on a background thread so that every request, whatever its method and
 * path, goes through dispatch(). dispatch() records the request, picks the first route in routes_
 * whose method matches and whose regex matches the whole path, and runs its handler, or answers
 * 404. route() puts new routes at the front, which is why the latest one wins, and the canned
 * helpers all go through it. mutex_ guards the routes, the records and the recording flag against
 * the server's request threads.
 */
#include "FakeServer.h"

#include <fstream>
#include <sstream>

namespace testkit {

std::string RecordedRequest::header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::string RecordedRequest::param(const std::string& name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

FakeServer::FakeServer(int port) {
    // One lambda for every verb under a catch-all pattern hands all routing to dispatch(), so
    // routes can change while the server runs.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Put(".*", handler);
    server_.Patch(".*", handler);
    server_.Delete(".*", handler);
    server_.Options(".*", handler);
    server_.set_keep_alive_max_count(100);
    if (port > 0) {
        port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
    } else {
        port_ = server_.bind_to_any_port("127.0.0.1");
    }
    if (port_ < 0) return;  // the port is taken: port() tells the test
    // The listen loop gets its own thread, and the constructor then waits until it is running, so
    // a request sent right after construction is not refused.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeServer::~FakeServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

std::string FakeServer::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeServer::route(const std::string& method, const std::string& pattern, Handler handler) {
    std::lock_guard lock(mutex_);
    // Inserting at the front makes the newest route the first one dispatch() finds; an older route
    // with an equal pattern is kept, only shadowed.
    routes_.insert(routes_.begin(), Route{method, pattern, std::regex(pattern), std::move(handler)});
}

void FakeServer::text(const std::string& method, const std::string& pattern, std::string body,
                      std::string contentType, int status) {
    route(method, pattern, [body = std::move(body), contentType = std::move(contentType), status](
                               const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, contentType.c_str());
    });
}

void FakeServer::fixture(const std::string& method, const std::string& pattern, const std::string& file,
                         std::string contentType) {
    text(method, pattern, readFixture(file), std::move(contentType));
}

void FakeServer::redirect(const std::string& pattern, std::string location, int status) {
    route("GET", pattern, [location = std::move(location), status](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_header("Location", location);
    });
}

void FakeServer::remove(const std::string& method, const std::string& pattern) {
    std::lock_guard lock(mutex_);
    // Drops every route with this method and this exact pattern text, including older shadowed
    // ones.
    std::erase_if(routes_, [&](const Route& r) { return r.method == method && r.pattern == pattern; });
}

void FakeServer::clearRoutes() {
    std::lock_guard lock(mutex_);
    routes_.clear();
}

std::vector<RecordedRequest> FakeServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> FakeServer::requestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (const auto& r : requests_) {
        if (r.path == path) out.push_back(r);
    }
    return out;
}

void FakeServer::clearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

void FakeServer::setRecording(bool recording) {
    std::lock_guard lock(mutex_);
    recording_ = recording;
}

void FakeServer::dispatch(const httplib::Request& req, httplib::Response& res) {
    // The count goes down in the guard's destructor, so it falls back even if the handler throws.
    ++answering_;
    struct Answered {
        std::atomic<int>& count;
        ~Answered() { --count; }
    } answered{answering_};
    // Clients close the connection after each answer, so no idle keep-alive connection makes
    // the server's shutdown wait for its read time-out.
    res.set_header("Connection", "close");
    // The handler is copied out and run after the lock is released, so one that blocks does not
    // stall other requests, route changes or reads of the records.
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        if (recording_) {
            RecordedRequest record;
            record.method = req.method;
            record.path = req.path;
            record.target = req.target;
            record.body = req.body;
            for (const auto& [k, v] : req.headers) record.headers.emplace(k, v);
            for (const auto& [k, v] : req.params) record.params.emplace(k, v);
            requests_.push_back(std::move(record));
        }
        for (const auto& r : routes_) {
            if (r.method == req.method && std::regex_match(req.path, r.regex)) {
                handler = r.handler;
                break;
            }
        }
    }
    if (handler) {
        handler(req, res);
    } else {
        res.status = 404;
        res.set_content("not found", "text/plain");
    }
}

std::string readFixture(const std::string& name) {
    // Binary mode keeps the file's bytes unchanged.
    std::ifstream in(std::string(TREVANTO_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testkit
