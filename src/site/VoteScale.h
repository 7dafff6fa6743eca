#pragma once

#include <optional>

namespace site {

// The site's vote scales: a series is voted 1 to 10 (half stars, 10 is five stars), a film 1 to
// 5 (whole stars). The stars a vote value shows; none for a value out of its kind's range.
inline std::optional<double> starsForVote(long value, bool isSerie) {
    if (value < 1 || value > (isSerie ? 10 : 5)) return std::nullopt;
    return isSerie ? value / 2.0 : static_cast<double>(value);
}

}  // namespace site
