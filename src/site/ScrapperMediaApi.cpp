// The media-API client of Scrapper: titles read back by id, search text and catalogue page,
// stored before they are handed on, and the post of one link.

#include "site/Scrapper.h"

#include "model/Enlace.h"
#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/net/http/HttpSession.h"
#include "site/MediaApiRequest.h"
#include "site/SiteText.h"
#include "site/StoreChanges.h"
#include "site/TitleStoreQueue.h"

#include <charconv>

namespace {

// The titles of a find or catalogue answer, read and stored in one write on the title store
// queue; the completion gets them on the main queue, in the main thread's handle. A write that
// fails fails the answer. Entries that are not title records with an id are skipped.
struct TitleListRead {
    bool failed = true;
    site::TitlesHandOver titles;
};

TitleListRead readTitleList(const net::HttpResponse& answer) {
    auto value = answer.json();
    auto database = value ? db::Database::open() : nullptr;
    auto records = value ? value->array() : std::nullopt;
    if (!database || !records) return {};
    std::vector<std::shared_ptr<Media>> titles;
    for (const auto& record : *records) {
        // An entry that is not a title record, or one without its id, is no title.
        if (!record.raw().is_object() || record["id"].stringValue().empty()) continue;
        titles.push_back(Media::initFromJSON(record));
    }
    if (!titles.empty() && !database->write([&] { database->add(titles); })) {
        console::line("cannot update media");
        return {};
    }
    return {false, site::TitlesHandOver(std::move(titles))};
}

void storeTitleList(const net::HttpResponse& answer, const Scrapper::MediaListCompletion& completion) {
    site::storeThenAnswer<TitleListRead>([answer] { return readTitleList(answer); },
                                         [completion](TitleListRead read) {
                                             auto titles = read.failed ? std::nullopt : std::move(read.titles).resolve();
                                             if (!titles) {
                                                 completion(true, {});
                                                 return;
                                             }
                                             completion(false, std::move(*titles));
                                         });
}

}  // namespace

namespace site {

std::chrono::milliseconds mediaApiTimeout() {
    const std::string text = settings::mediaApiTimeout.value();
    int seconds = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds < 1) seconds = 15;
    return std::chrono::seconds(seconds);
}

net::HttpRequest mediaApiGet(const std::string& path) {
    auto request = net::HttpRequest::get(mediaApiAddress(path));
    request.timeout = mediaApiTimeout();
    request.deadline = net::kApiDeadline;
    return request;
}

std::string mediaApiAddress(const std::string& path) {
    std::string base = settings::mediaApiUrl.value();
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + path;
}

void postMediaApiRecord(const std::string& path, const char* key, nlohmann::json record,
                        net::HttpSession::Completion completion) {
    auto request = net::HttpRequest::postJson(mediaApiAddress(path), nlohmann::json{{key, std::move(record)}});
    request.headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}};
    request.timeout = mediaApiTimeout();
    request.deadline = net::kApiDeadline;
    net::HttpSession::cookieless().request(std::move(request), std::move(completion));
}

}  // namespace site

void Scrapper::updateLink(const std::shared_ptr<Enlace>& enlace) {
    if (!enlace) return;
    site::postMediaApiRecord("/media/updateLink", "link", enlace->toDictionary(), [](const net::HttpResponse&) {});
}

void Scrapper::getMedia(const std::string& id, MediaCompletion completion) {
    auto segment = site::pathSegment(id);
    if (!segment) {
        dispatch::main().async([completion = std::move(completion)] { completion(true, nullptr); });
        return;
    }
    net::HttpSession::cookieless().request(
        site::mediaApiGet("/media/get/" + *segment),
        [id, completion = std::move(completion)](const net::HttpResponse& answer) {
            // Only the record of the title asked for, in a successful answer, is stored.
            auto value = answer.json();
            bool usable = answer.status >= 200 && answer.status < 300 && value && value->dictionary() &&
                          (*value)["id"].string() == id;
            auto database = usable ? db::Database::open() : nullptr;
            if (!database) {
                completion(true, nullptr);
                return;
            }
            auto media = Media::initFromJSON(*value);
            if (!database->write([&] { database->add(media); })) {
                console::line("getMedia: the database update failed");
                completion(true, nullptr);
                return;
            }
            site::postTitleStored(id);
            completion(false, media);
        });
}

void Scrapper::findMedia(const std::string& text, MediaListCompletion completion) {
    // The catalogue tab hands the text over with its spaces written "%20"; the whole text is
    // encoded again as one path segment so that accents and reserved characters travel intact.
    auto segment = site::pathSegment(site::typedSearchText(text));
    if (!segment) {
        dispatch::main().async([completion = std::move(completion)] { completion(true, {}); });
        return;
    }
    net::HttpSession::cookieless().request(site::mediaApiGet("/media/find/" + *segment),
                                           [completion = std::move(completion)](const net::HttpResponse& answer) {
                                               storeTitleList(answer, completion);
                                           });
}

void Scrapper::getCatalog(const std::string& key, std::int64_t page, MediaListCompletion completion) {
    auto segment = site::pathSegment(key);
    if (!segment) {
        dispatch::main().async([completion = std::move(completion)] { completion(true, {}); });
        return;
    }
    net::HttpSession::cookieless().request(
        site::mediaApiGet("/media/catalog/" + *segment + "/" + std::to_string(page)),
        [completion = std::move(completion)](const net::HttpResponse& answer) { storeTitleList(answer, completion); });
}
