#include "platform/net/http/FirstFrameHold.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FirstFrameGate.h"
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
    bool loading = false;
    std::uint64_t round = 0;  // which hold a time limit belongs to
    NotificationCenter::Token titlesObserver = 0;
    std::vector<std::function<void()>> waiting;
};

Hold& hold() {
    static Hold state;
    return state;
}

void startWaiting() {
    Hold& state = hold();
    state.holding = false;
    state.loading = false;
    for (auto& start : std::exchange(state.waiting, {})) start();
}

// libcurl loaded on a worker, then the requests started on the GUI thread; once a hold.
void loadAndStart(std::uint64_t round) {
    Hold& state = hold();
    if (!state.holding || state.loading || state.round != round) return;
    state.loading = true;
    if (state.titlesObserver) NotificationCenter::defaultCenter().removeObserver(std::exchange(state.titlesObserver, 0));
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
    startup::holdUntilFirstFrame(limit);
    // After the first frame libcurl is loaded off the GUI thread, then the requests start: once
    // the first titles are drawn, or kTitlesWait after the first frame for a start that draws
    // none (the login, empty lists). Loading it holds the dynamic loader for tens of
    // milliseconds, and meanwhile every thread, thread-local and library the GUI thread makes
    // or opens waits for it, as drawing the stored lists does.
    startup::afterFirstFrame([round] {
        hold().titlesObserver =
            NotificationCenter::defaultCenter().addObserver(startup::kMilestoneNotification, [round](const std::any& object) {
                const auto* milestone = std::any_cast<startup::Milestone>(&object);
                // Posted while the titles are painted: the load starts after that paint.
                if (milestone && *milestone != startup::Milestone::firstFrame)
                    dispatch::main().async([round] { loadAndStart(round); });
            });
        dispatch::asyncAfter(kTitlesWait, [round] { loadAndStart(round); });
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
