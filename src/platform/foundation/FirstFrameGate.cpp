/*
 * Keeps one process-wide gate with no lock, so GUI thread only. holdUntilFirstFrame closes it,
 * watches for the milestone and starts a time limit. afterFirstFrame queues work while it is
 * closed. open() runs on whichever comes first, drops the observer and posts the work in order.
 */
#include "platform/foundation/FirstFrameGate.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StartupTiming.h"

#include <any>
#include <cstdint>
#include <utility>
#include <vector>

namespace startup {
namespace {

struct Gate {
    bool holding = false;
    std::uint64_t round = 0;  // which hold a time limit belongs to
    NotificationCenter::Token observer = 0;
    std::vector<std::function<void()>> waiting;
};

Gate& gate() {
    static Gate state;
    return state;
}

// Queued, not run here: the first frame is still being painted when its milestone is posted.
void open() {
    Gate& state = gate();
    // Whichever of the milestone or the time limit comes second finds the gate open and does
    // nothing.
    if (!state.holding) return;
    state.holding = false;
    if (state.observer) NotificationCenter::defaultCenter().removeObserver(std::exchange(state.observer, 0));
    for (auto& work : std::exchange(state.waiting, {})) dispatch::main().async(std::move(work));
}

}  // namespace

void holdUntilFirstFrame(std::chrono::milliseconds limit) {
    Gate& state = gate();
    if (state.holding) return;
    state.holding = true;
    const std::uint64_t round = ++state.round;
    state.observer = NotificationCenter::defaultCenter().addObserver(kMilestoneNotification, [](const std::any& object) {
        const auto* milestone = std::any_cast<Milestone>(&object);
        if (milestone && *milestone == Milestone::firstFrame) open();
    });
    // A limit left over from an earlier hold sees a newer round and leaves the current hold alone.
    dispatch::asyncAfter(limit, [round] {
        if (gate().round == round) open();
    });
}

bool holdingForFirstFrame() { return gate().holding; }

void afterFirstFrame(std::function<void()> work) {
    if (!work) return;
    Gate& state = gate();
    if (!state.holding) return work();
    state.waiting.push_back(std::move(work));
}

}  // namespace startup
