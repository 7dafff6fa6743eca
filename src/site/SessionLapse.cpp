#include "site/SessionLapse.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

#include <atomic>

namespace site {

namespace {

std::atomic<bool>& reported() {
    static std::atomic<bool> flag = false;
    return flag;
}

}  // namespace

void reportSessionLapse(SessionNumber asked) {
    if (!Account::shared().isCurrent(asked) || !UserDefaults::standard().boolean("logged")) return;
    if (reported().exchange(true)) return;
    NotificationCenter::defaultCenter().post(kSessionLapsedNotification);
}

void sessionRestored() { reported() = false; }

}  // namespace site
