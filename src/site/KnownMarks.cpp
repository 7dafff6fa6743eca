/*
 * Keeps a user-defaults list of the series whose seen marks were read for this account. It then
 * decides whether stored marks count as this account's: they do when the series is listed or when
 * any of its episodes is stored seen.
 */
#include "site/KnownMarks.h"

#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <vector>

namespace site {

namespace {

constexpr const char* kSeenMarksReadKey = "seenMarksRead";

}  // namespace

bool seenMarksRead(const std::string& titleId) {
    const auto read = UserDefaults::standard().stringArray(kSeenMarksReadKey);
    return read && std::find(read->begin(), read->end(), titleId) != read->end();
}

void noteSeenMarksRead(const std::string& titleId, SessionNumber session) {
    // Nothing is written for a session that is no longer current, an empty id, or an id already
    // listed, so the list holds no duplicates.
    if (!Account::shared().isCurrent(session) || titleId.empty() || seenMarksRead(titleId)) return;
    auto read = UserDefaults::standard().stringArray(kSeenMarksReadKey).value_or(std::vector<std::string>{});
    read.push_back(titleId);
    UserDefaults::standard().set(kSeenMarksReadKey, read);
}

void forgetSeenMarksRead() { UserDefaults::standard().remove(kSeenMarksReadKey); }

bool seenMarksKnown(const std::shared_ptr<Media>& series) {
    if (!series) return false;
    if (seenMarksRead(series->id())) return true;
    auto details = series->mediaDetails();
    if (!details) return false;
    // One seen episode in any season is enough; null seasons are skipped.
    for (const auto& season : details->temporadas().toVector())
        if (season && !season->capitulos().filter("visto == true").isEmpty()) return true;
    return false;
}

}  // namespace site
