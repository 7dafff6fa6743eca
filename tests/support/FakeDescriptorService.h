#pragma once

#include "FakeServer.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

// The link-resolution ("descriptor") service as the tests see it: POST /descriptor/<host>
// answers each step of an exchange from the script a test gave for that host, and records
// every step it was posted.
//
// A script is a list of replies, the nth answering step "n" (the "step" of the body); a step
// past the end of the script, or a host without a script, answers 404. A handler may instead
// answer from what was posted (to echo the posted data, say).
class FakeDescriptorService {
public:
    // One reply: a JSON body, or a raw body (to send something that is not JSON), and a status.
    struct Reply {
        Reply(nlohmann::json body = nlohmann::json::object(), int status = 200,
              std::optional<std::string> raw = std::nullopt)
            : body(std::move(body)), status(status), raw(std::move(raw)) {}
        nlohmann::json body;
        int status;
        std::optional<std::string> raw;
    };
    // One posted step as received.
    struct Step {
        std::string host;         // the path's last segment, percent-decoded
        std::string contentType;  // of the post
        nlohmann::json body;      // null when the body was not JSON
    };
    using Handler = std::function<Reply(const Step&)>;

    // The one service of a test program; the first call starts it and points the setting
    // TREVANTO_DESCRIPTOR_URL at it.
    static FakeDescriptorService& shared();

    FakeServer& server() { return *server_; }
    std::string url() const { return server_->url(); }

    // No scripts, no recorded steps.
    void reset();
    void script(const std::string& host, std::vector<Reply> replies);
    void handle(const std::string& host, Handler handler);
    std::vector<Step> steps(const std::string& host) const;

    // A "descriptors" reply: one request for the client to perform.
    static nlohmann::json instruction(const std::string& url, const std::string& method = "GET",
                                      nlohmann::json headers = nlohmann::json::object(),
                                      nlohmann::json params = nlohmann::json::object(),
                                      const std::string& encoding = "URL",
                                      std::optional<std::string> contentWithRegex = std::nullopt);
    // A final "result" reply.
    static nlohmann::json result(const std::string& url, nlohmann::json headers = nlohmann::json::object());

private:
    FakeDescriptorService();

    std::unique_ptr<FakeServer> server_;
    mutable std::mutex mutex_;
    std::map<std::string, Handler> handlers_;
    std::vector<Step> steps_;
};

}  // namespace testkit
