#pragma once

#include <chrono>
#include <functional>

namespace testkit {

// Pumps the Qt event loop until `condition` holds or `timeout` passes; true when it held.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Pumps the event loop for `duration`, for checking that something does NOT happen.
void pumpFor(std::chrono::milliseconds duration);

// Pumps the event loop until every call posted to the main queue before this one has run (the
// queue runs them in order), or `timeout` passes; true when they ran. After an event was handled,
// what it posted has then happened or never will, however busy the machine is.
bool mainQueuePassed(std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace testkit
