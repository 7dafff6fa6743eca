#pragma once

#include <chrono>
#include <functional>

// Requests that wait for the app's first frame. libcurl and the libraries it pulls in take
// several milliseconds to load and relocate, and nothing on the first screen needs an answer
// before it is drawn: from holdRequestsUntilFirstFrame() until the first frame
// (startup::Milestone::firstFrame) has been drawn, requests wait; libcurl is then loaded on a
// worker thread once the first titles are drawn (the lists' or the catalogue's milestone), or
// kTitlesWait after the first frame when none are, and the requests start on the GUI thread
// once it is loaded, in the order they were made. The GUI thread meanwhile draws what the
// stored data shows, without waiting for the loader.
namespace net {

// How long after the first frame the loading of libcurl waits at most for the first titles.
inline constexpr std::chrono::milliseconds kTitlesWait{150};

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
