/*
 * Answers every GET under pathPrefix with one stored body and status, which setAnswer changes
 * under a mutex. The versions asked about are read back from the server's recorded requests.
 */
#include "FakeNoticeService.h"

#include <cstdlib>

namespace testkit {

FakeNoticeService& FakeNoticeService::shared() {
    static FakeNoticeService service;
    return service;
}

FakeNoticeService::FakeNoticeService() : server_(std::make_unique<FakeServer>()) {
    ::setenv("TREVANTO_NOTICE_URL", url().c_str(), 1);
    server_->route("GET", std::string(pathPrefix) + ".*", [this](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(mutex_);
        res.status = status_;
        res.set_content(body_, "application/json");
    });
}

void FakeNoticeService::setAnswer(std::string body, int status) {
    std::lock_guard lock(mutex_);
    body_ = std::move(body);
    status_ = status;
}

void FakeNoticeService::reset() {
    // Restores the answer that the service starts with.
    setAnswer("{\"show\": false}");
    server_->clearRequests();
}

std::vector<std::string> FakeNoticeService::versionsAsked() const {
    std::vector<std::string> versions;
    const std::string prefix = pathPrefix;
    for (const auto& request : server_->requests()) {
        // Example: a request for "/check-version/trevanto/abc" yields "abc"; requests outside the
        // prefix are skipped.
        if (request.path.rfind(prefix, 0) == 0) versions.push_back(request.path.substr(prefix.size()));
    }
    return versions;
}

}  // namespace testkit
