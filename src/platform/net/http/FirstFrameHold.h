#pragma once

#include <chrono>
#include <functional>

// Requests that wait for the app's first frame. libcurl and the libraries it pulls in take
// several milliseconds to load and relocate, and nothing on the first screen needs an answer
// before it is drawn: from holdRequestsUntilFirstFrame() until the first frame
// (startup::Milestone::firstFrame) has been drawn, requests wait, libcurl is then loaded on a
// worker thread, and the requests start on the GUI thread once it is loaded, in the order they
// were made. The GUI thread meanwhile draws what the stored data shows.
namespace net {

// Starts the hold, and the first-frame gate's (platform/foundation/FirstFrameGate.h); call on
// the GUI thread, with the application object made. When no first
// frame has been drawn within `limit`, the hold ends all the same.
void holdRequestsUntilFirstFrame(std::chrono::milliseconds limit);

// True while the hold lasts (also while libcurl is being loaded after the first frame).
bool requestsHeld();

namespace detail {

// On the GUI thread: runs `start` when the hold ends, or now when there is none.
void startAfterHold(std::function<void()> start);

}  // namespace detail
}  // namespace net
