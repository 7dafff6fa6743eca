#include "platform/services/UserNotificationCenter.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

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

void UserNotificationCenter::add(const Notification&, const std::string& body) {
    delivered_.push_back(body);
    console::line("Notification: " + body);
}

}  // namespace services
