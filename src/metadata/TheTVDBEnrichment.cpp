/*
 * Fills a stored series with TheTVDB's season images and episode details. It runs a chain of
 * requests on the cookieless session: the login, then the season-image query, then the episode
 * pages one after another. Each step opens the database again and resolves the title from its
 * thread-safe reference. The shared Chain carries the token, series id and finish callback from
 * step to step. Failures finish with true; only the last page finishes with false, and then the
 * scrapper is asked to update the title.
 */
#include "metadata/TheTVDBEnrichment.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Settings.h"
#include "platform/net/http/HttpSession.h"
#include "site/Scrapper.h"
#include "site/TitleDetailsFetch.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace {

using Finish = std::function<void(bool failed)>;
using TitleReference = db::ThreadSafeReference<Media>;

// What every step after the login needs; shared by the steps of one chain, never changed.
struct Chain {
    // This is the bearer token from the login, sent on every later request of the chain.
    std::string token;
    std::string seriesId;
    TitleReference title;
    // The scrapper is not owned here; the chain relies on it outliving the requests.
    Scrapper* scrapper;
    Finish finish;
};

std::string bannersAddress() { return settings::thetvdbWebUrl.value() + "/banners/"; }

// Only a plain TheTVDB series number goes into a request path.
bool isSeriesId(const std::string& id) {
    // Only digits pass, so "81189" is accepted while "", "-3" and "tt123" are not, and nothing
    // needs escaping in the path.
    return !id.empty() && std::ranges::all_of(id, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::int64_t> decimal(const std::string& text) {
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters reject the text, so "12a" gives no value, and so does a number out of
    // range.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A text worth writing: present and not empty.
std::optional<std::string> nonEmpty(const Json& value) {
    auto text = value.string();
    if (!text || text->empty()) return std::nullopt;
    return text;
}

// The title as the handle of the main queue sees it now, with its details; null when either is gone.
std::shared_ptr<MediaDetails> resolveDetails(const TitleReference& reference, std::shared_ptr<db::Database>& handle,
                                             std::shared_ptr<Media>& title) {
    // The handle is handed back through the out-parameter, so the caller can write with it and
    // keep the title resolved while the details are in use.
    handle = db::Database::open();
    if (!handle) return nullptr;
    title = handle->resolve(reference);
    return title ? title->mediaDetails() : nullptr;
}

std::shared_ptr<Temporada> season(const MediaDetails& details, std::int64_t number) {
    // This gives the first stored season whose numero equals the number, or null when there is
    // none.
    return details.temporadas().filter("numero = %@", number).first();
}

net::HttpRequest authorizedGet(const Chain& chain, std::string path, const char* language) {
    auto request = net::HttpRequest::get(settings::thetvdbApiUrl.value() + path);
    // The language asks for the answer's texts in that language: "es" for the episode pages and
    // "en" for the season images.
    request.headers = {{"Authorization", "Bearer " + chain.token}, {"Accept-Language", language}};
    request.deadline = net::kApiDeadline;
    return request;
}

// This is declared ahead because the page handler and the page request call each other.
void requestTheTVDBEpisodePage(std::shared_ptr<const Chain> chain, std::int64_t page);

// Gives the stored episode of an entry TheTVDB's values; false when the write failed.
bool applyTheTVDBEpisode(const Json& entry, const MediaDetails& details, db::Database& handle) {
    auto seasonNumber = entry["airedSeason"].integer();
    auto episodeNumber = entry["airedEpisodeNumber"].integer();
    // Entries that match nothing stored are skipped rather than failed, and true lets the page go
    // on.
    if (!seasonNumber || !episodeNumber) return true;
    auto stored = season(details, *seasonNumber);
    if (!stored) return true;
    auto episode = stored->capitulos().filter("capitulo = %@", *episodeNumber).first();
    if (!episode) return true;
    // A missing or empty value keeps what the site gave.
    auto name = nonEmpty(entry["episodeName"]);
    auto image = nonEmpty(entry["filename"]);
    auto overview = nonEmpty(entry["overview"]);
    // When there is nothing to write, the transaction is skipped.
    if (!name && !image && !overview) return true;
    return handle.write([&] {
        if (name) episode->setNombre(*name);
        if (image) episode->setImage(bannersAddress() + *image);
        if (overview) episode->setSinopsis(*overview);
    });
}

void applyTheTVDBEpisodePage(const net::HttpResponse& response, const std::shared_ptr<const Chain>& chain,
                             std::int64_t page) {
    // A failed request and a body that does not parse both give no JSON and finish the chain as
    // failed.
    auto json = response.failed() ? std::nullopt : response.json();
    std::shared_ptr<db::Database> handle;
    std::shared_ptr<Media> title;
    auto details = json ? resolveDetails(chain->title, handle, title) : nullptr;
    auto entries = json ? (*json)["data"].array() : std::nullopt;
    if (!details || !entries) {
        chain->finish(true);
        return;
    }
    for (const auto& entry : *entries) {
        // A write that failed ends the chain as failed: what was not stored is not reported as done.
        if (!applyTheTVDBEpisode(entry, *details, *handle)) {
            chain->finish(true);
            return;
        }
    }

    // Pages only go forward, so an answer that points back cannot loop the chain.
    auto next = (*json)["links"]["next"].integer();
    // For example, on page 1 a next of 2 asks for page 2, while a next of 1, or none, ends the
    // chain.
    if (next && *next > page) {
        requestTheTVDBEpisodePage(chain, *next);
        return;
    }
    // Success is reported first, and then the scrapper is asked to refresh the title resolved for
    // this page.
    chain->finish(false);
    chain->scrapper->updateMedia(title);
}

void requestTheTVDBEpisodePage(std::shared_ptr<const Chain> chain, std::int64_t page) {
    auto request = authorizedGet(*chain, "/series/" + chain->seriesId + "/episodes?page=" + std::to_string(page), "es");
    request.headers.emplace_back("Content-Type", "application/json");
    // The chain is captured by shared_ptr, which keeps the token and the finish callback alive
    // until the answer arrives.
    net::HttpSession::cookieless().request(std::move(request),
                                               [chain, page](const net::HttpResponse& response) {
                                                   applyTheTVDBEpisodePage(response, chain, page);
                                               });
}

void applyTheTVDBSeasonImages(const net::HttpResponse& response, const std::shared_ptr<const Chain>& chain) {
    std::shared_ptr<db::Database> handle;
    std::shared_ptr<Media> title;
    auto details = resolveDetails(chain->title, handle, title);
    if (!details) {
        chain->finish(true);
        return;
    }
    // A series without season images still gets its episodes.
    auto json = response.failed() ? std::nullopt : response.json();
    // A failed or non-JSON answer gives an empty list, so the loop is skipped and the episodes are
    // still requested.
    for (const auto& entry : json ? (*json)["data"].arrayValue() : std::vector<Json>{}) {
        // A missing subKey reads as "0" and so looks up season 0, while a non-number is skipped.
        auto number = decimal(entry["subKey"].string().value_or("0"));
        auto fileName = nonEmpty(entry["fileName"]);
        if (!number || !fileName) continue;
        auto stored = season(*details, *number);
        if (!stored) continue;
        // Each image is a write of its own, so a failed write stops the chain as failed while the
        // images written before it stay stored.
        if (!handle->write([&] { stored->setImagen(bannersAddress() + *fileName); })) {
            chain->finish(true);
            return;
        }
    }
    // The episode pages start at page 1.
    requestTheTVDBEpisodePage(chain, 1);
}

void requestTheTVDBSeasonImages(std::shared_ptr<const Chain> chain) {
    auto request = authorizedGet(*chain, "/series/" + chain->seriesId + "/images/query?keyType=season", "en");
    net::HttpSession::cookieless().request(std::move(request), [chain](const net::HttpResponse& response) {
        applyTheTVDBSeasonImages(response, chain);
    });
}

void handleTheTVDBLogin(const net::HttpResponse& response, const TitleReference& reference, Finish finish,
                        Scrapper& scrapper) {
    auto json = response.failed() ? std::nullopt : response.json();
    std::shared_ptr<db::Database> handle;
    std::shared_ptr<Media> title;
    auto details = json ? resolveDetails(reference, handle, title) : nullptr;
    auto token = json ? (*json)["token"].string() : std::nullopt;
    // The series id is checked again against the details as they stand after the login answer.
    if (!details || !token || !isSeriesId(details->thetvdb())) {
        finish(true);
        return;
    }
    requestTheTVDBSeasonImages(std::make_shared<const Chain>(
        Chain{std::move(*token), details->thetvdb(), reference, &scrapper, std::move(finish)}));
}

}  // namespace

void loginTheTVDB(Scrapper& scrapper, const std::shared_ptr<Media>& title, Finish finish) {
    // The login body takes the API key, user name and user key from the settings.
    nlohmann::json body = {{"apikey", settings::thetvdbApiKey.value()},
                           {"username", settings::thetvdbUserName.value()},
                           {"userkey", settings::thetvdbUserKey.value()}};
    auto request = net::HttpRequest::postJson(settings::thetvdbApiUrl.value() + "/login", std::move(body));
    request.deadline = net::kApiDeadline;
    // The title crosses threads only as a thread-safe reference, which each step resolves anew.
    TitleReference reference(title);
    net::HttpSession::cookieless().request(
        std::move(request), [reference, finish = std::move(finish), &scrapper](const net::HttpResponse& response) {
            handleTheTVDBLogin(response, reference, finish, scrapper);
        });
}

void startTheTVDBEnrichment(db::ThreadSafeReference<Media> title, Scrapper& scrapper, std::shared_ptr<bool> answered,
                            std::function<void(bool)> completion) {
    auto handle = db::Database::open();
    // Without a database handle or a resolvable title, this returns before any finish is made, so
    // the completion is not called.
    if (!handle) return;
    auto media = handle->resolve(title);
    if (!media) return;
    // Answers the details once, on the main queue, when the chain ends.
    Finish finish = site::enrichmentEndGate(std::move(answered), std::move(completion));
    // A series without a usable TheTVDB number needs no login.
    auto details = media->mediaDetails();
    if (!details || !isSeriesId(details->thetvdb())) {
        // This early end is still reported asynchronously on the main queue, as the chain's own
        // end is.
        dispatch::main().async([finish] { finish(true); });
        return;
    }
    loginTheTVDB(scrapper, media, std::move(finish));
}

void registerTheTVDBEnrichment() { site::setTheTVDBEnrichment(startTheTVDBEnrichment); }
