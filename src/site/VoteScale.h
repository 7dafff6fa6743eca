#pragma once

#include <optional>

namespace site {

// The site's vote scales: a series is voted 2 x stars - 1 (1, 3, 5, 7, 9 for one to five
// stars), a film its stars (1 to 5). The whole stars a vote value shows, read back through the
// same scale ((value + 1) / 2 for a series, whole: an even value the site shows, which this app
// never sends, counts as the stars below it); none for a value out of its kind's range.
inline std::optional<double> starsForVote(long value, bool isSerie) {
    if (value < 1 || value > (isSerie ? 10 : 5)) return std::nullopt;
    return isSerie ? static_cast<double>((value + 1) / 2) : static_cast<double>(value);
}

}  // namespace site
