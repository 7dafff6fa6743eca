#pragma once

#include "metadata/NetworkManager.h"
#include "metadata/ServiceConstants.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Client of the artwork services: title logos from the Fanart API and poster, season, episode
// and person images from The Movie Database. Completions run on the main queue, except the one of
// an image look-up called with neither identifier, which runs at once on the caller's thread.
class TMDBManager : public NetworkManager {
public:
    using Error = std::optional<std::string>;
    // (logo address, error): (address, none) when an English HD logo was found, (none, none) when
    // the answer holds none, (none, error) when the request failed.
    using LogoCompletion = std::function<void(std::optional<std::string> logo, Error error)>;
    // (The Movie Database id that was used, image address, error).
    using ImageCompletion =
        std::function<void(std::optional<std::int64_t> tmdbId, std::optional<std::string> image, Error error)>;

    static TMDBManager& shared();

    // Look-ups of the first image of a title, a season, an episode or a person. Without a TMDB
    // id the IMDb id is first turned into one through the Trakt search.
    virtual void getImages(TMDB::MediaType type, std::optional<std::string> imdbId,
                           std::optional<std::int64_t> tmdbId, ImageCompletion completion);
    virtual void getSeasonImages(std::optional<std::string> imdbId, std::optional<std::int64_t> tmdbId, int season,
                                 ImageCompletion completion);
    virtual void getEpisodeImages(std::optional<std::string> imdbId, std::optional<std::int64_t> tmdbId,
                                  int season, int episode, ImageCompletion completion);
    virtual void getPersonImages(std::optional<std::string> imdbId, std::optional<std::int64_t> tmdbId,
                                 ImageCompletion completion);

    // The English high-definition logo of a film (IMDb id) or a series (TheTVDB id).
    virtual void getLogo(Trakt::MediaType type, const std::string& id, LogoCompletion completion);

private:
    struct ImageQuery {
        std::string path;       // after the API's base address, which ends in "/3"
        std::string answerKey;  // "posters", "stills" or "profiles"
        std::string sizePath;   // on the image server
    };
    // Turns an IMDb id into a TMDB id and runs `retry` with it, or completes; false when a TMDB id
    // is at hand already and the caller should go on.
    bool resolveTmdbId(const std::optional<std::string>& imdbId, const std::optional<std::int64_t>& tmdbId,
                       std::function<void(std::int64_t)> retry, const ImageCompletion& completion);
    void fetchFirstImage(std::int64_t tmdbId, ImageQuery query, ImageCompletion completion);
};
