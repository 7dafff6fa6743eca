#pragma once

#include "FakeServer.h"

#include <memory>
#include <mutex>
#include <string>

namespace testkit {

// The maker's version gate: GET /pelundra_version_enabled/1 answers a plain-text body,
// "1" (the version may log in) unless a test sets another.
class FakeVersionGate {
public:
    // The one gate of a test program; the first call starts it and points the setting
    // TREVANTO_VERSION_GATE_URL at it.
    static FakeVersionGate& shared();

    static constexpr const char* path = "/pelundra_version_enabled/1";

    // The body and status of the gate's answer.
    void setAnswer(std::string body, int status = 200);
    // Off the network (connection refused) or back on the same address.
    void setDown(bool down);
    // Answer "1" with status 200, up, no recorded requests.
    void reset();

    std::string url() const;
    std::size_t requestCount() const;
    FakeServer& server() { return *server_; }

private:
    FakeVersionGate();
    void install();

    int port_ = 0;
    std::unique_ptr<FakeServer> server_;
    mutable std::mutex mutex_;
    std::string body_ = "1";
    int status_ = 200;
};

}  // namespace testkit
