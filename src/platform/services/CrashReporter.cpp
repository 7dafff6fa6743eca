/*
 * Records in one atomic flag that start was called, readable from any thread.
 */
#include "platform/services/CrashReporter.h"

#include <atomic>

namespace services {

namespace {
std::atomic<bool> started{false};
}

void CrashReporter::start() { started = true; }

bool CrashReporter::isStarted() { return started; }

}  // namespace services
