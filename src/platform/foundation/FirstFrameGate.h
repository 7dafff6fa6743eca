#pragma once

#include <chrono>
#include <functional>

// Work that waits for the app's first frame. What the first screen does not need (a request, a
// library that takes milliseconds to load, a search of the network) is handed to
// afterFirstFrame(): from holdUntilFirstFrame() until the window's first frame is drawn
// (startup::Milestone::firstFrame posted) it waits, then it runs on the main queue in the order
// it was handed over. Without a hold (tests, tools) it runs at once. GUI thread only.
namespace startup {

// Starts the hold, for `limit` at most: a window system that draws no first frame keeps
// nothing waiting longer.
void holdUntilFirstFrame(std::chrono::milliseconds limit);

// True from holdUntilFirstFrame() until the waiting work has been queued.
bool holdingForFirstFrame();

// Runs `work` now without a hold, else once the hold ends.
void afterFirstFrame(std::function<void()> work);

}  // namespace startup
