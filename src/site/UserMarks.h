#pragma once

#include <cstdint>
#include <string>

// When the user last set an episode's seen mark on this device, on a clock of its own that
// only moves forward. A title page requested before the user's mark says what the site knew
// before it, so its mark for that episode is not taken (see TitleDetailsFetch).
namespace site {

using MarkTick = std::uint64_t;

// The clock's present reading: a request takes it as it leaves.
MarkTick currentMarkTick();
// The user has just set the seen mark of `episodeId` (the local write is done or about to be).
void noteUserMark(const std::string& episodeId);
// Whether the user has set the mark of `episodeId` since `tick` was read.
bool markedSince(const std::string& episodeId, MarkTick tick);

}  // namespace site
