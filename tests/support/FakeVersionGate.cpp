/*
 * Runs one version gate per test program, whose answer tests can change and whose server they can
 * stop and restart. The port is kept after the first start, so a restart listens on the same
 * address the environment variable already names. The handler reads body_ and status_ under mutex_
 * while tests change them.
 */
#include "FakeVersionGate.h"

#include <cstdlib>

namespace testkit {

FakeVersionGate& FakeVersionGate::shared() {
    static FakeVersionGate gate;
    return gate;
}

FakeVersionGate::FakeVersionGate() : server_(std::make_unique<FakeServer>()) {
    port_ = server_->port();
    ::setenv("TREVANTO_VERSION_GATE_URL", url().c_str(), 1);
    install();
}

std::string FakeVersionGate::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeVersionGate::install() {
    server_->route("GET", path, [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        res.status = status_;
        res.set_content(body_, "text/plain");
    });
}

void FakeVersionGate::setAnswer(std::string body, int status) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    status_ = status;
}

void FakeVersionGate::setDown(bool down) {
    if (down) {
        // Destroying the server closes its port, so clients get connection refused.
        server_.reset();
        return;
    }
    if (server_) return;
    // The server is rebuilt on the saved port and its route is installed again, because the new
    // server starts with none.
    server_ = std::make_unique<FakeServer>(port_);
    install();
}

void FakeVersionGate::reset() {
    // The server must be up first; clearRequests() below dereferences server_.
    setDown(false);
    setAnswer("1");
    server_->clearRequests();
}

// While the gate is down, the count is 0.
std::size_t FakeVersionGate::requestCount() const { return server_ ? server_->requestsTo(path).size() : 0; }

}  // namespace testkit
