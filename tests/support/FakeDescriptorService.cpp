/*
 * Runs one fake descriptor server per test program. Its single POST route records each step under
 * the mutex, looks up the handler for the host, and answers from that handler or with 404.
 * script() wraps a list of replies into such a handler, and instruction() and result() build the
 * JSON bodies that scripts return.
 */
#include "FakeDescriptorService.h"

#include <cstdlib>

namespace testkit {

FakeDescriptorService& FakeDescriptorService::shared() {
    static FakeDescriptorService service;
    return service;
}

FakeDescriptorService::FakeDescriptorService() : server_(std::make_unique<FakeServer>()) {
    ::setenv("TREVANTO_DESCRIPTOR_URL", url().c_str(), 1);
    server_->route("POST", "/descriptor/.*", [this](const httplib::Request& req, httplib::Response& res) {
        Step step;
        step.host = req.path.substr(std::string("/descriptor/").size());
        step.contentType = req.get_header_value("Content-Type");
        step.body = nlohmann::json::parse(req.body, nullptr, false);
        // A body that isn't JSON is recorded as null, not as the parser's discarded value.
        if (step.body.is_discarded()) step.body = nullptr;
        // The handler is copied out and called after the lock is released, so it may itself call
        // script, handle or steps. Steps are recorded even for hosts that have no handler.
        Handler handler;
        {
            std::lock_guard lock(mutex_);
            steps_.push_back(step);
            if (auto it = handlers_.find(step.host); it != handlers_.end()) handler = it->second;
        }
        if (!handler) {
            res.status = 404;
            res.set_content("{}", "application/json");
            return;
        }
        Reply reply = handler(step);
        res.status = reply.status;
        // A raw body, when given, is sent instead of the JSON one.
        res.set_content(reply.raw ? *reply.raw : reply.body.dump(), "application/json");
    });
}

void FakeDescriptorService::reset() {
    std::lock_guard lock(mutex_);
    handlers_.clear();
    steps_.clear();
}

void FakeDescriptorService::script(const std::string& host, std::vector<Reply> replies) {
    handle(host, [replies = std::move(replies)](const Step& step) {
        std::size_t n = 0;
        // For example, "step": "2" returns the second reply. A missing or non-string step, text
        // that strtoul reads as 0, or step 4 with three replies all give 404 with {}.
        if (step.body.is_object() && step.body["step"].is_string()) {
            n = std::strtoul(step.body["step"].get<std::string>().c_str(), nullptr, 10);
        }
        if (n == 0 || n > replies.size()) return Reply{nlohmann::json::object(), 404, std::nullopt};
        return replies[n - 1];
    });
}

void FakeDescriptorService::handle(const std::string& host, Handler handler) {
    std::lock_guard lock(mutex_);
    // A new handler replaces any earlier one for the same host.
    handlers_[host] = std::move(handler);
}

std::vector<FakeDescriptorService::Step> FakeDescriptorService::steps(const std::string& host) const {
    std::lock_guard lock(mutex_);
    std::vector<Step> out;
    for (const auto& step : steps_) {
        if (step.host == host) out.push_back(step);
    }
    return out;
}

nlohmann::json FakeDescriptorService::instruction(const std::string& url, const std::string& method,
                                                  nlohmann::json headers, nlohmann::json params,
                                                  const std::string& encoding,
                                                  std::optional<std::string> contentWithRegex) {
    nlohmann::json descriptor{{"httpURL", url},
                              {"httpMethod", method},
                              {"httpAditionalHeaders", std::move(headers)},
                              {"httpParams", std::move(params)},
                              {"encoding", encoding}};
    // The responseData part is added only when a regex is given.
    if (contentWithRegex) descriptor["responseData"] = {{"contentWithRegex", *contentWithRegex}};
    return {{"descriptors", descriptor}};
}

nlohmann::json FakeDescriptorService::result(const std::string& url, nlohmann::json headers) {
    return {{"result", {{"url", url}, {"aditionalHeaders", std::move(headers)}}}};
}

}  // namespace testkit
