#pragma once

#include "platform/db/ObjectDatabase.h"

#include <optional>
#include <string>

// The resume positions of the account signed in (PosicionReproduccion): a film or an episode
// left between 30 s from its start and 95 % of its length keeps where it was left, and its
// next play starts there; one left before or after keeps nothing. Forgotten with the account.
namespace resume {

inline constexpr double kKeptFromSeconds = 30;
inline constexpr double kClearedFromFraction = 0.95;
// No play is kept past this point (a week): a larger position, reported or stored, is no position.
inline constexpr double kLongestSeconds = 7 * 24 * 3600;

std::string episodeKey(const std::string& episodeId);
std::string filmKey(const std::string& titleId);

// Whether a play left at `seconds` of `duration` keeps its position; an unknown duration (NaN,
// 0: a live stream) keeps it from 30 s on.
bool keepsPosition(double seconds, double duration);

// The position kept for `key`, in whole seconds; none when there is none or it lies out of
// range (before 30 s or past kLongestSeconds).
std::optional<double> storedPosition(db::Database& database, const std::string& key);

// Notes that the play of `key` was left at `seconds` of `duration`: the position is kept when
// keepsPosition says so, else the one kept (if any) goes. False when the write failed.
[[nodiscard]] bool recordPosition(db::Database& database, const std::string& key, double seconds, double duration,
                                  std::string* error = nullptr);

// Every kept position goes, inside the caller's write (the account is forgotten).
void forgetPositions(db::Database& database);

}  // namespace resume
