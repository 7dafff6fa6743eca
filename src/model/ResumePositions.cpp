/*
 * Decides, stores and reads the resume point of a play as a PosicionReproduccion record under a
 * prefixed key. keepsPosition is the only test of whether a point is kept. recordPosition applies
 * that test and then either adds or removes inside a write it opens itself. storedPosition
 * re-checks the range on read, and forgetPositions clears every record within the caller's write.
 */
#include "model/ResumePositions.h"

#include "model/PosicionReproduccion.h"

#include <cmath>
#include <memory>

namespace resume {

// The prefixes keep an episode and a film that share an id under separate keys.
std::string episodeKey(const std::string& episodeId) { return "capitulo:" + episodeId; }
std::string filmKey(const std::string& titleId) { return "media:" + titleId; }

bool keepsPosition(double seconds, double duration) {
    // NaN or infinite seconds are never kept; neither is anything under 30 s or over a week.
    if (!std::isfinite(seconds) || seconds < kKeptFromSeconds || seconds > kLongestSeconds) return false;
    if (!std::isfinite(duration) || duration <= 0) return true;
    // With a duration of 3600, a point is kept only below 3420 s.
    return seconds < kClearedFromFraction * duration;
}

std::optional<double> storedPosition(db::Database& database, const std::string& key) {
    auto stored = database.object<PosicionReproduccion>(key);
    // The stored value is range-checked again, so a record over a week old reads as none.
    if (!stored || stored->segundos() < kKeptFromSeconds || stored->segundos() > kLongestSeconds) return std::nullopt;
    return static_cast<double>(stored->segundos());
}

bool recordPosition(db::Database& database, const std::string& key, double seconds, double duration,
                    std::string* error) {
    // The decision is taken before the write, so the closure only adds or removes.
    const bool keeps = keepsPosition(seconds, duration);
    return database.write(
        [&] {
            if (keeps) {
                auto position = std::make_shared<PosicionReproduccion>();
                position->setClave(key);
                // The fraction is dropped, so 95.7 s is stored as 95.
                position->setSegundos(static_cast<std::int64_t>(seconds));
                database.add(position);
            } else {
                // Deleting by key removes nothing when no record of that key exists.
                database.objects<PosicionReproduccion>().filter("clave == %@", key).removeAll();
            }
        },
        error);
}

void forgetPositions(db::Database& database) { database.objects<PosicionReproduccion>().removeAll(); }

}  // namespace resume
