#pragma once

#include "platform/foundation/ProcessStart.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// How long the app takes to show itself, counted from the process's own start (as the kernel
// records it, so the loading of shared libraries before main counts too).
namespace startup {

enum class Milestone {
    // The window's first frame.
    firstFrame,
    // The first frame in which the lists screen shows titles (of the store or of the site).
    listsDrawn,
    // The first frame in which the catalogue shows titles.
    catalogueDrawn,
};

// Posted on the default notification centre, with the Milestone as object: by a window as
// its first frame is painted, by the lists and catalogue screens as the first frame with
// their titles is painted. Posted for every window and screen; the timing keeps the first.
inline constexpr const char* kMilestoneNotification = "TrevantoStartupMilestoneNotification";

struct Figures {
    std::optional<std::int64_t> firstFrame;
    std::optional<std::int64_t> listsDrawn;
    std::optional<std::int64_t> catalogueDrawn;
};

// {"first_frame_ms": N, "lists_drawn_ms": N, "catalogue_drawn_ms": N}, with the figures known.
std::string timingLine(const Figures& figures);

// Records the milestones of this launch and appends them to a file as one JSON line
// (timingLine): once all three are known, or at finish() (the app's end) with those reached.
// Lives on the GUI thread.
class StartupTiming {
public:
    // The timing that $TREVANTO_STARTUP_TIMING (a file name) asks for; null when it is unset.
    static std::unique_ptr<StartupTiming> fromEnvironment();

    // Observes kMilestoneNotification from now on.
    explicit StartupTiming(std::string file);
    ~StartupTiming();
    StartupTiming(const StartupTiming&) = delete;
    StartupTiming& operator=(const StartupTiming&) = delete;

    // Notes the time of a milestone, unless it has one already; the line is written once the
    // three are known.
    void reached(Milestone milestone);
    // Writes the line with what was reached, unless it was written already.
    void finish();

    const Figures& figures() const { return figures_; }
    bool written() const { return written_; }

private:
    std::string file_;
    Figures figures_;
    bool written_ = false;
    std::uint64_t observer_ = 0;
};

}  // namespace startup
