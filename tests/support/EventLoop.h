#pragma once

#include <chrono>
#include <functional>

namespace testkit {

// Pumps the Qt event loop until `condition` holds or `timeout` passes; true when it held.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Pumps the event loop for `duration`, for checking that something does NOT happen.
void pumpFor(std::chrono::milliseconds duration);

}  // namespace testkit
