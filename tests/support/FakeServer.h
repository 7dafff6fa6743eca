#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace testkit {

// One request as the fake server received it.
struct RecordedRequest {
    std::string method;
    std::string path;     // without the query
    std::string target;   // path with the query, as sent
    std::string body;
    std::multimap<std::string, std::string, httplib::detail::ci> headers;
    std::multimap<std::string, std::string> params;  // query (and form body for url-encoded posts)

    std::string header(const std::string& name) const;
    std::string param(const std::string& name) const;
};

// An HTTP server on 127.0.0.1 with an ephemeral port, for tests. Routes can be added
// at any time (the latest matching route answers) and every request is recorded.
class FakeServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Listens on an ephemeral port, or on `port` when one is given (a test that stops a
    // server and starts another in its place keeps the address its code has read).
    explicit FakeServer(int port = 0);
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string url() const;

    // Answers `method` requests whose path fully matches the regular expression `pattern`.
    // Routes added later take precedence, so a test can override a default route.
    void route(const std::string& method, const std::string& pattern, Handler handler);
    // Canned answer with a fixed body.
    void text(const std::string& method, const std::string& pattern, std::string body,
              std::string contentType = "text/html; charset=utf-8", int status = 200);
    // Canned answer from a file under tests/support/fixtures.
    void fixture(const std::string& method, const std::string& pattern, const std::string& file,
                 std::string contentType = "text/html; charset=utf-8");
    void redirect(const std::string& pattern, std::string location, int status = 302);
    void remove(const std::string& method, const std::string& pattern);
    // Forgets every route.
    void clearRoutes();

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    void clearRequests();
    // Whether requests are recorded (they are by default; a long-running demo turns it off).
    void setRecording(bool recording);
    // Requests whose handler has not returned yet (held at a gate, for instance).
    int answering() const { return answering_; }

private:
    struct Route {
        std::string method;
        std::string pattern;
        std::regex regex;
        Handler handler;
    };
    void dispatch(const httplib::Request& req, httplib::Response& res);

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Route> routes_;
    std::vector<RecordedRequest> requests_;
    bool recording_ = true;
    std::atomic<int> answering_ = 0;
};

// The text of a file under tests/support/fixtures.
std::string readFixture(const std::string& name);

}  // namespace testkit
