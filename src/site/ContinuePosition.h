#pragma once

#include <memory>
#include <optional>
#include <string>

class Media;

namespace site {

// The continue position ("currentSeasonEpisode", site/SeasonsPage.h) follows the user's seen
// marks at once, without waiting for the title page: the site names the first episode not
// seen in the title's current season, and moves to the next season once that one is all seen.
// The same rule is read here from the stored marks.

// The position the stored marks give for `title`: the first episode not seen, in season
// order, from the current season on (the recorded position's season, else `markedSeason`);
// nullopt when every one of them is seen or nothing is stored. Main thread.
std::optional<std::string> positionFromStoredMarks(const Media& title, std::int64_t markedSeason);

// The user has just set (or a refused mark has just undone) the stored seen mark of
// `episodeId`: the position of the title that holds it (the one the user is on, or the one
// the position belongs to) follows, and the title's screens hear of it
// (kTitleStoredNotification). When every episode from the current season on is seen, the
// position stays. Main thread.
void followEpisodeMark(const std::string& episodeId);

// The stored marks of `title` were taken while its page was on its way (a mark the user set
// since the page's request): the position follows the stored marks, not the page.
void followStoredMarks(const std::shared_ptr<Media>& title);

}  // namespace site
