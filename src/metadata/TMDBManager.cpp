/*
 * Carries out the artwork look-ups. Each image method first lets resolveTmdbId swap a missing TMDB
 * id for one found through the Trakt search, then calls itself again with that id. With an id at
 * hand, it builds its API path and hands it to fetchFirstImage, which reads the first file path in
 * the answer's list. getLogo asks the Fanart API directly and takes the first English HD logo.
 */
#include "metadata/TMDBManager.h"

#include "metadata/TraktManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Settings.h"
#include "platform/net/http/UrlEncoding.h"

namespace {

// These error texts are passed to completions when an answer body does not parse or an id cannot
// form a path segment.
const char* const notJson = "the answer is not JSON";
const char* const invalidId = "the id names no title";

}  // namespace

TMDBManager& TMDBManager::shared() {
    // There is one instance per process, built on the first call, and its session lives as long as
    // the program.
    static TMDBManager instance;
    return instance;
}

bool TMDBManager::resolveTmdbId(const std::optional<std::string>& imdbId, const std::optional<std::int64_t>& tmdbId,
                                std::function<void(std::int64_t)> retry, const ImageCompletion& completion) {
    // When a TMDB id is at hand it wins, and the IMDb id is ignored.
    if (tmdbId) return false;
    if (!imdbId) {
        // With neither id, the completion runs at once on the caller's thread, with no id, no
        // image and no error.
        completion(std::nullopt, std::nullopt, std::nullopt);
        return true;
    }
    TraktManager::shared().searchByIMDb(
        *imdbId, [retry = std::move(retry), completion](std::optional<std::int64_t> found, Error error) {
            if (found) {
                retry(*found);
            } else {
                completion(std::nullopt, std::nullopt, std::move(error));
            }
        });
    return true;
}

void TMDBManager::getImages(TMDB::MediaType type, std::optional<std::string> imdbId,
                            std::optional<std::int64_t> tmdbId, ImageCompletion completion) {
    // The retry passes no IMDb id, so the second call cannot search again and goes straight to the
    // request with the found id.
    auto retry = [this, type, completion](std::int64_t id) { getImages(type, std::nullopt, id, completion); };
    if (resolveTmdbId(imdbId, tmdbId, retry, completion)) return;
    std::string path = "/";
    // For example, the shows kind with id 42 gives "/tv/42/images".
    path.append(rawValue(type)).append("/").append(std::to_string(*tmdbId)).append("/images");
    // resolveTmdbId returned false, so tmdbId holds a value here.
    fetchFirstImage(*tmdbId, {path, "posters", "/t/p/w780"}, std::move(completion));
}

void TMDBManager::getSeasonImages(std::optional<std::string> imdbId, std::optional<std::int64_t> tmdbId, int season,
                                  ImageCompletion completion) {
    auto retry = [this, season, completion](std::int64_t id) {
        getSeasonImages(std::nullopt, id, season, completion);
    };
    if (resolveTmdbId(imdbId, tmdbId, retry, completion)) return;
    std::string path = "/tv/" + std::to_string(*tmdbId) + "/season/" + std::to_string(season) + "/images";
    fetchFirstImage(*tmdbId, {path, "posters", "/t/p/w500"}, std::move(completion));
}

void TMDBManager::getEpisodeImages(std::optional<std::string> imdbId, std::optional<std::int64_t> tmdbId,
                                   int season, int episode, ImageCompletion completion) {
    auto retry = [this, season, episode, completion](std::int64_t id) {
        getEpisodeImages(std::nullopt, id, season, episode, completion);
    };
    if (resolveTmdbId(imdbId, tmdbId, retry, completion)) return;
    std::string path = "/tv/" + std::to_string(*tmdbId) + "/season/" + std::to_string(season) + "/episode/" +
                       std::to_string(episode) + "/images";
    // Episodes have stills rather than posters, and they are fetched at width 1280.
    fetchFirstImage(*tmdbId, {path, "stills", "/t/p/w1280"}, std::move(completion));
}

void TMDBManager::getPersonImages(std::optional<std::string> imdbId, std::optional<std::int64_t> tmdbId,
                                  ImageCompletion completion) {
    auto retry = [this, completion](std::int64_t id) { getPersonImages(std::nullopt, id, completion); };
    if (resolveTmdbId(imdbId, tmdbId, retry, completion)) return;
    std::string path = "/person/" + std::to_string(*tmdbId) + "/images";
    fetchFirstImage(*tmdbId, {path, "profiles", "/t/p/w780"}, std::move(completion));
}

void TMDBManager::fetchFirstImage(std::int64_t tmdbId, ImageQuery query, ImageCompletion completion) {
    auto request = net::HttpRequest::get(settings::tmdbApiUrl.value() + query.path, TMDB::defaultParameters());
    request.validateStatus = true;
    request.deadline = net::kApiDeadline;
    // tmdbId and the query are captured by value because the answer arrives after this call has
    // returned.
    manager().request(std::move(request), [tmdbId, query, completion = std::move(completion)](
                                              const net::HttpResponse& response) {
        if (response.failed()) {
            // Every outcome reports the TMDB id that was used, so a caller that gave only an IMDb
            // id still learns the resolved one.
            completion(tmdbId, std::nullopt, response.error);
            return;
        }
        auto json = response.json();
        if (!json) {
            completion(tmdbId, std::nullopt, notJson);
            return;
        }
        // Only the first entry counts, even when a later one has a path.
        auto filePath = (*json)[query.answerKey][0]["file_path"].string();
        if (!filePath) {
            // An absent or empty list, or a first entry with no file_path string, gives no image
            // and no error.
            completion(tmdbId, std::nullopt, std::nullopt);
            return;
        }
        // For example, sizePath "/t/p/w780" and file path "/abc.jpg" give the image server's base
        // followed by "/t/p/w780/abc.jpg".
        completion(tmdbId, settings::tmdbImageUrl.value() + query.sizePath + *filePath, std::nullopt);
    });
}

void TMDBManager::getLogo(Trakt::MediaType type, const std::string& id, LogoCompletion completion) {
    bool movie = type == Trakt::MediaType::movies;
    // The id goes into the path as one segment, whatever characters it holds.
    auto segment = net::pathSegment(id);
    if (!segment) {
        // The error is delivered on the main queue, where the answers of the requests are
        // delivered too.
        dispatch::main().async([completion = std::move(completion)] { completion(std::nullopt, invalidId); });
        return;
    }
    // Films go under /v3/movies; every other Trakt kind, people included, is looked up under
    // /v3/tv.
    std::string url = settings::fanartApiUrl.value() + "/v3" + (movie ? "/movies" : "/tv") + "/" + *segment;
    auto request = net::HttpRequest::get(std::move(url), Fanart::defaultParameters());
    request.validateStatus = true;
    request.deadline = net::kApiDeadline;
    manager().request(std::move(request), [movie, completion = std::move(completion)](
                                              const net::HttpResponse& response) {
        if (response.failed()) {
            completion(std::nullopt, response.error);
            return;
        }
        auto json = response.json();
        if (!json) {
            completion(std::nullopt, notJson);
            return;
        }
        // The first English entry decides; other languages are never a fallback.
        for (const auto& entry : (*json)["hd" + std::string(movie ? "movie" : "tv") + "logo"].arrayValue()) {
            if (entry["lang"].string() == "en") {
                // An English entry without a url string completes with no logo and no error, and
                // later entries are not tried.
                completion(entry["url"].string(), std::nullopt);
                return;
            }
        }
        // This is reached when the logo list is absent, empty or has no English entry.
        completion(std::nullopt, std::nullopt);
    });
}
