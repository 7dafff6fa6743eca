#include "site/SessionLapse.h"

#include "platform/foundation/NotificationCenter.h"

#include <atomic>

namespace site {

namespace {

std::atomic<bool>& reported() {
    static std::atomic<bool> flag = false;
    return flag;
}

}  // namespace

void reportSessionLapse(SessionNumber asked) {
    // The verdict of a session that has ended, however late it lands, says nothing of this one.
    if (!Account::shared().isCurrent(asked)) return;
    if (reported().exchange(true)) return;
    NotificationCenter::defaultCenter().post(kSessionLapsedNotification);
}

void sessionRestored() { reported() = false; }

}  // namespace site
