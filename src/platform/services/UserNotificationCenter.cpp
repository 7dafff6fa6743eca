#include "platform/services/UserNotificationCenter.h"

#include "platform/dispatch/Dispatch.h"

namespace services {

UserNotificationCenter& UserNotificationCenter::current() {
    static UserNotificationCenter center;
    return center;
}

void UserNotificationCenter::requestAuthorization(unsigned options, std::function<void(bool)> completion) {
    requested_ = options;
    if (!completion) return;
    dispatch::main().async([completion = std::move(completion)] { completion(false); });
}

}  // namespace services
