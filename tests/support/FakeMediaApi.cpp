/*
 * Keeps the fake API's state behind one mutex: titles in put order, catalog pages, posted records
 * and an optional GET failure. Every GET route is wrapped so that it first waits at the Gate
 * without holding the mutex, then answers either the set failure or from the state under the
 * mutex. Posts skip both the gate and the failure.
 */
#include "FakeMediaApi.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace testkit {

void Gate::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
}

void Gate::open() {
    {
        std::lock_guard lock(mutex_);
        closed_ = false;
    }
    // Notified after the lock is released, so woken waiters can take the lock at once.
    changed_.notify_all();
}

bool Gate::isClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void Gate::wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Returns after `limit` even while the gate is closed, and the caller then answers anyway.
    changed_.wait_for(lock, limit, [this] { return !closed_; });
}

namespace {

constexpr const char* kJson = "application/json";

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string catalogKey(const std::string& key, int page) { return key + "/" + std::to_string(page); }

// The one object under `key` of a JSON body such as {"media": {...}}, or null.
nlohmann::json wrapped(const std::string& body, const char* key) {
    auto value = nlohmann::json::parse(body, nullptr, false);
    // With exceptions off, parse yields a discarded value instead of throwing; that value is not
    // an object, so a malformed body also gives null.
    if (!value.is_object() || value.size() != 1 || !value.contains(key) || !value[key].is_object()) return nullptr;
    return value[key];
}

}  // namespace

FakeMediaApi& FakeMediaApi::shared() {
    // Built on the first call and kept for the whole program, so state carries over between tests
    // until reset().
    static FakeMediaApi api;
    return api;
}

FakeMediaApi::FakeMediaApi() : server_(std::make_unique<FakeServer>()) {
    ::setenv("TREVANTO_MEDIA_API_URL", url().c_str(), 1);
    installRoutes();
}

void FakeMediaApi::reset() {
    answers_.open();
    std::lock_guard lock(mutex_);
    titles_.clear();
    titleOrder_.clear();
    catalog_.clear();
    media_.clear();
    chapters_.clear();
    links_.clear();
    failStatus_ = 0;
    failBody_.clear();
    server_->clearRequests();
}

void FakeMediaApi::putTitle(const nlohmann::json& record) {
    std::lock_guard lock(mutex_);
    std::string id = record.value("id", std::string());
    // A repeated id replaces the record but keeps its first place in the find order; a record
    // without "id" is kept under the empty id.
    if (!titles_.count(id)) titleOrder_.push_back(id);
    titles_[id] = record;
}

void FakeMediaApi::putCatalogPage(const std::string& key, int page, const nlohmann::json& records) {
    std::lock_guard lock(mutex_);
    catalog_[catalogKey(key, page)] = records;
}

nlohmann::json FakeMediaApi::title(const std::string& id) const {
    std::lock_guard lock(mutex_);
    auto it = titles_.find(id);
    return it == titles_.end() ? nlohmann::json() : it->second;
}

std::vector<nlohmann::json> FakeMediaApi::postedMedia() const {
    std::lock_guard lock(mutex_);
    return media_;
}

std::vector<nlohmann::json> FakeMediaApi::postedChapters() const {
    std::lock_guard lock(mutex_);
    return chapters_;
}

std::vector<nlohmann::json> FakeMediaApi::postedLinks() const {
    std::lock_guard lock(mutex_);
    return links_;
}

// Example: {"seasons": [{"status": "seen"}]} flattens to "/seasons/0/status", which is reported;
// "visto": false and "status": "" are not reported.
std::vector<std::string> FakeMediaApi::accountData(const nlohmann::json& record) {
    std::vector<std::string> found;
    const nlohmann::json flat = record.flatten();
    for (const auto& [pointer, value] : flat.items()) {
        const std::string key = pointer.substr(pointer.rfind('/') + 1);
        if ((key == "visto" && value != false) || (key == "status" && value != "")) found.push_back(pointer);
    }
    return found;
}

void FakeMediaApi::failGets(int status, std::string body) {
    std::lock_guard lock(mutex_);
    failStatus_ = status;
    failBody_ = std::move(body);
}

void FakeMediaApi::installRoutes() {
    // Every GET passes the gate, then answers the test's failure when one is set.
    auto answering = [this](auto answer) {
        return [this, answer](const httplib::Request& req, httplib::Response& res) {
            // Waits before locking mutex_, so a held answer blocks neither other handlers nor the
            // test's calls.
            answers_.wait();
            std::lock_guard lock(mutex_);
            if (failStatus_ != 0) {
                res.status = failStatus_;
                res.set_content(failBody_, kJson);
                return;
            }
            answer(req, res);
        };
    };

    server_->route("GET", "/media/get/(.*)", answering([this](const httplib::Request& req, httplib::Response& res) {
        // The id is the whole rest of the path, slashes included.
        std::string id = req.path.substr(std::string("/media/get/").size());
        auto it = titles_.find(id);
        if (it == titles_.end()) {
            res.status = 404;
            res.set_content("{}", kJson);
            return;
        }
        res.set_content(it->second.dump(), kJson);
    }));

    server_->route("GET", "/media/find/(.*)", answering([this](const httplib::Request& req, httplib::Response& res) {
        // An empty text is found in every title, so "/media/find/" lists all records in put order.
        std::string text = lowered(req.path.substr(std::string("/media/find/").size()));
        auto found = nlohmann::json::array();
        for (const auto& id : titleOrder_) {
            const auto& record = titles_.at(id);
            if (lowered(record.value("title", std::string())).find(text) != std::string::npos) found.push_back(record);
        }
        res.set_content(found.dump(), kJson);
    }));

    server_->route("GET", "/media/catalog/([^/]*)/(-?\\d+)",
                   answering([this](const httplib::Request& req, httplib::Response& res) {
                       std::string rest = req.path.substr(std::string("/media/catalog/").size());
                       auto slash = rest.rfind('/');
                       // Splits at the last slash: "/media/catalog/new/-2" looks up "new/-2", the
                       // form that catalogKey builds. A page that was never put answers [].
                       auto it = catalog_.find(catalogKey(rest.substr(0, slash), std::atoi(rest.c_str() + slash + 1)));
                       res.set_content(it == catalog_.end() ? "[]" : it->second.dump(), kJson);
                   }));

    // `list` chooses which recorded vector a route appends to, so one handler body serves all
    // three posts.
    auto posting = [this](const char* key, std::vector<nlohmann::json> FakeMediaApi::*list) {
        return [this, key, list](const httplib::Request& req, httplib::Response& res) {
            // The body is parsed and checked before the lock, and a rejected body changes nothing.
            auto record = wrapped(req.body, key);
            if (record.is_null()) {
                res.status = 400;
                res.set_content("{\"error\":\"bad body\"}", kJson);
                return;
            }
            std::lock_guard lock(mutex_);
            (this->*list).push_back(record);
            // Only media posts also become titles, so a later GET or find sees them. A record
            // without a string id is recorded but not kept as a title.
            if (list == &FakeMediaApi::media_ && record.contains("id") && record["id"].is_string()) {
                std::string id = record["id"];
                if (!titles_.count(id)) titleOrder_.push_back(id);
                titles_[id] = record;
            }
            res.set_content("{}", kJson);
        };
    };
    // Posts are not wrapped by `answering`, so they pass no gate and ignore failGets.
    server_->route("POST", "/media/update", posting("media", &FakeMediaApi::media_));
    server_->route("POST", "/media/updateChapter", posting("chapter", &FakeMediaApi::chapters_));
    server_->route("POST", "/media/updateLink", posting("link", &FakeMediaApi::links_));
}

}  // namespace testkit
