#pragma once

#include "FakeServer.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testkit {

// The maker's notice service: GET /check-version/trevanto/<version> answers the body and
// status that were set ({"show": false} with 200 until then) for every version.
class FakeNoticeService {
public:
    // The one notice service of a program; the first call starts it and points the setting
    // TREVANTO_NOTICE_URL at it.
    static FakeNoticeService& shared();

    static constexpr const char* pathPrefix = "/check-version/trevanto/";

    void setAnswer(std::string body, int status = 200);
    // {"show": false} with 200, no recorded requests.
    void reset();

    std::string url() const { return server_->url(); }
    // The version texts asked about, in arrival order.
    std::vector<std::string> versionsAsked() const;
    FakeServer& server() { return *server_; }

private:
    FakeNoticeService();

    std::unique_ptr<FakeServer> server_;
    mutable std::mutex mutex_;
    std::string body_ = "{\"show\": false}";
    int status_ = 200;
};

}  // namespace testkit
