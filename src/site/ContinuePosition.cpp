/*
 * Keeps the stored continue position of a series in step with the user's seen marks.
 * positionFromStoredMarks reads the first unseen episode from the stored seasons, starting at the
 * recorded position's season. record writes that position and posts the title-stored notification,
 * but only when it differs from the recorded one. followEpisodeMark finds which title holds a
 * just-marked episode, checking the title on screen first and then the title the position belongs
 * to. followStoredMarks starts from the recorded season, or season 1 when none is recorded.
 */
#include "site/ContinuePosition.h"

#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "model/Temporada.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/UserDefaults.h"
#include "site/SeasonsPage.h"
#include "site/StoreChanges.h"

#include <algorithm>
#include <vector>

namespace site {

namespace {

// The season number of `episodeId` among the title's stored seasons.
std::optional<std::int64_t> seasonOf(const Media& title, const std::string& episodeId) {
    // A linear walk over every stored season and episode; the first season holding the id wins.
    auto details = title.mediaDetails();
    if (!details) return std::nullopt;
    for (const auto& season : details->temporadas()) {
        for (const auto& episode : season->capitulos()) {
            if (episode->id() == episodeId) return season->numero();
        }
    }
    return std::nullopt;
}

void record(const Media& title, std::int64_t markedSeason) {
    // nullopt here means every episode from the current season on is seen, so nothing is written.
    const auto position = positionFromStoredMarks(title, markedSeason);
    // All seen from the current season on: the site keeps the position it had too.
    if (!position || currentSeasonEpisode(title.id()) == position) return;
    // An unchanged position skips both the write and the notification, so screens are not told of
    // a change that did not happen.
    recordCurrentSeasonEpisode(title.id(), position);
    postTitleStored(title.id());
}

}  // namespace

std::optional<std::string> positionFromStoredMarks(const Media& title, std::int64_t markedSeason) {
    auto details = title.mediaDetails();
    if (!details) return std::nullopt;
    const auto recorded = currentSeasonEpisode(title.id());
    // A recorded "3x5" gives season 3; seasons before it are ignored even when they have unseen
    // episodes.
    const std::int64_t current = recorded ? seasonEpisodeNumbers(*recorded).first : markedSeason;
    std::vector<std::shared_ptr<Temporada>> seasons;
    for (const auto& season : details->temporadas()) {
        if (season->numero() >= current) seasons.push_back(season);
    }
    // Seasons are put in number order, and each season's episodes keep their stored order. With
    // seasons 2 and 3 kept, and season 2 all seen, an unseen first episode of season 3 gives
    // "3x1".
    std::stable_sort(seasons.begin(), seasons.end(),
                     [](const auto& a, const auto& b) { return a->numero() < b->numero(); });
    for (const auto& season : seasons) {
        for (const auto& episode : season->capitulos()) {
            if (!episode->visto())
                return std::to_string(season->numero()) + "x" + std::to_string(episode->capitulo());
        }
    }
    return std::nullopt;
}

void followEpisodeMark(const std::string& episodeId) {
    auto database = db::Database::open();
    if (!database) return;
    try {
        // The title the user is on first, then the one the position belongs to.
        std::vector<std::shared_ptr<Media>> titles;
        // Only a title that is stored is looked up again, by its primary key, in this handle.
        if (auto actual = MyMedia::shared().mediaActual; actual && actual->isManaged())
            titles.push_back(database->object<Media>(actual->primaryKeyValue()));
        if (auto owner = UserDefaults::standard().string(kCurrentSeasonEpisodeTitleKey))
            titles.push_back(database->object<Media>(*owner));
        for (const auto& title : titles) {
            if (!title) continue;
            // The first title holding the episode is the one recorded; later candidates are not
            // checked.
            if (const auto season = seasonOf(*title, episodeId)) return record(*title, *season);
        }
    } catch (const db::Error&) {
        // A title that cannot be read keeps its position until its page says more.
    }
}

void followStoredMarks(const std::shared_ptr<Media>& title) {
    if (!title) return;
    const auto recorded = currentSeasonEpisode(title->id());
    // With no recorded position, the marks are read from season 1 on.
    record(*title, recorded ? seasonEpisodeNumbers(*recorded).first : 1);
}

}  // namespace site
