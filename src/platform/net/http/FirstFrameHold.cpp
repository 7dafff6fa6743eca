#include "platform/net/http/FirstFrameHold.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FirstFrameGate.h"
#include "platform/foundation/LibCurl.h"

#include <utility>
#include <vector>

namespace net {
namespace {

// Lives on the GUI thread.
struct Hold {
    bool holding = false;
    std::vector<std::function<void()>> waiting;
};

Hold& hold() {
    static Hold state;
    return state;
}

void startWaiting() {
    Hold& state = hold();
    state.holding = false;
    for (auto& start : std::exchange(state.waiting, {})) start();
}

}  // namespace

void holdRequestsUntilFirstFrame(std::chrono::milliseconds limit) {
    Hold& state = hold();
    if (state.holding) return;
    state.holding = true;
    startup::holdUntilFirstFrame(limit);
    // After the first frame libcurl is loaded off the GUI thread, then the requests start.
    startup::afterFirstFrame([] {
        dispatch::global().async([] {
            late::curl();
            dispatch::main().async(startWaiting);
        });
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
