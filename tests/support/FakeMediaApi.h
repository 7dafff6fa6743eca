#pragma once

#include "FakeServer.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testkit {

// Holds answers back until it is opened: a route handler calls wait(), which blocks its server
// thread while the gate is closed (at most `limit`, so a forgotten gate never hangs a test).
class Gate {
public:
    void close();
    void open();
    bool isClosed() const;
    void wait(std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
};

// The maker's media API as the tests see it: a FakeServer that keeps the title records it
// is given (by the test or by a POST to "/media/update") and answers the client's requests:
//
//   GET  /media/get/<id>              the title record with that "id"; 404 {} when unknown
//   GET  /media/find/<text>           array of the records whose "title" contains the text
//                                     (ASCII letters compared without case)
//   GET  /media/catalog/<key>/<page>  array of the records put under that key and page
//   POST /media/update                {"media": title record}: kept under its "id" (when it has one)
//   POST /media/updateChapter         {"chapter": episode record}: recorded
//   POST /media/updateLink            {"link": link record}: recorded
//
// Paths arrive percent-decoded. Posts answer 200 "{}"; a body that is not such an object
// answers 400 and is not recorded.
class FakeMediaApi {
public:
    // The one fake API of a test program. The first call starts it and points the media-API
    // setting (TREVANTO_MEDIA_API_URL) at it.
    static FakeMediaApi& shared();

    FakeServer& server() { return *server_; }
    std::string url() const { return server_->url(); }

    // No records, no posts, GETs answered at once with their normal status, no recorded requests.
    void reset();

    // Records the GETs answer from.
    void putTitle(const nlohmann::json& record);
    void putCatalogPage(const std::string& key, int page, const nlohmann::json& records);
    // The record kept under `id`, or null.
    nlohmann::json title(const std::string& id) const;

    // The records posted, in arrival order.
    std::vector<nlohmann::json> postedMedia() const;
    std::vector<nlohmann::json> postedChapters() const;
    std::vector<nlohmann::json> postedLinks() const;
    // Where a posted record carries something of a user's account, which the shared API must
    // never get: the JSON pointers of every "visto" that is not false and every "status" that
    // is not empty, at any depth.
    static std::vector<std::string> accountData(const nlohmann::json& record);

    // Every GET waits at this gate before it answers (closed by the test, opened by the test).
    Gate& answers() { return answers_; }
    // Status and raw body of every GET while set (e.g. 500 with an error record); cleared by reset().
    void failGets(int status, std::string body);

private:
    FakeMediaApi();
    void installRoutes();

    std::unique_ptr<FakeServer> server_;
    Gate answers_;
    mutable std::mutex mutex_;
    std::map<std::string, nlohmann::json> titles_;
    std::vector<std::string> titleOrder_;
    std::map<std::string, nlohmann::json> catalog_;
    std::vector<nlohmann::json> media_, chapters_, links_;
    int failStatus_ = 0;
    std::string failBody_;
};

}  // namespace testkit
