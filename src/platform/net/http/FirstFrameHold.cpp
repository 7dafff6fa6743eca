#include "platform/net/http/FirstFrameHold.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/LibCurl.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StartupTiming.h"

#include <any>
#include <cstdint>
#include <utility>
#include <vector>

namespace net {
namespace {

// Lives on the GUI thread.
struct Hold {
    bool holding = false;
    bool ending = false;  // libcurl is being loaded; the starts run once it is
    std::uint64_t round = 0;  // which hold a time limit belongs to
    std::uint64_t observer = 0;
    std::vector<std::function<void()>> waiting;
};

Hold& hold() {
    static Hold state;
    return state;
}

void startWaiting() {
    Hold& state = hold();
    state.holding = false;
    state.ending = false;
    for (auto& start : std::exchange(state.waiting, {})) start();
}

// The first frame is drawn (or the limit passed): libcurl is loaded off the GUI thread, then
// the requests start.
void endHold() {
    Hold& state = hold();
    if (!state.holding || state.ending) return;
    state.ending = true;
    if (state.observer) NotificationCenter::defaultCenter().removeObserver(std::exchange(state.observer, 0));
    dispatch::global().async([] {
        late::curl();
        dispatch::main().async(startWaiting);
    });
}

}  // namespace

void holdRequestsUntilFirstFrame(std::chrono::milliseconds limit) {
    Hold& state = hold();
    if (state.holding) return;
    state.holding = true;
    const std::uint64_t round = ++state.round;
    state.observer = NotificationCenter::defaultCenter().addObserver(startup::kMilestoneNotification, [](const std::any& object) {
        const auto* milestone = std::any_cast<startup::Milestone>(&object);
        if (milestone && *milestone == startup::Milestone::firstFrame) endHold();
    });
    dispatch::asyncAfter(limit, [round] {
        if (hold().round == round) endHold();
    });
}

bool requestsHeld() { return hold().holding; }

namespace detail {

void startAfterHold(std::function<void()> start) {
    Hold& state = hold();
    if (!state.holding) return start();
    state.waiting.push_back(std::move(start));
}

}  // namespace detail
}  // namespace net
