/*
 * Stands in for a push client; instance-id requests always complete empty.
 */
#include "platform/services/PushMessaging.h"

#include "platform/dispatch/Dispatch.h"

namespace services {

PushMessaging& PushMessaging::shared() {
    static PushMessaging client;
    return client;
}

void PushMessaging::instanceId(InstanceIdHandler handler) {
    if (!handler) return;
    // Runs later on the main queue, never inside the caller.
    dispatch::main().async([handler = std::move(handler)] { handler(std::nullopt, std::nullopt); });
}

}  // namespace services
