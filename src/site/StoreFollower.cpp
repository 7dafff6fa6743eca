/*
 * Each follow call adds one observer to the default notification centre and keeps its token. The
 * destructor removes every kept token, so no handler of this follower stays registered once it is
 * gone.
 */
#include "site/StoreFollower.h"

#include "platform/dispatch/Dispatch.h"

#include <any>

StoreFollower::~StoreFollower() {
    for (auto token : tokens_) NotificationCenter::defaultCenter().removeObserver(token);
}

void StoreFollower::follow(const char* name, std::function<std::string()> key, std::function<void()> refresh) {
    tokens_.push_back(NotificationCenter::defaultCenter().addObserver(
        name, [key = std::move(key), refresh = std::move(refresh)](const std::any& object) {
            // An object that is not a std::string gives a null pointer here and is ignored, so
            // only posts made with a string key can lead to a refresh.
            const auto* changed = std::any_cast<std::string>(&object);
            if (!changed) return;
            // The key and the refresh belong to the main queue's screen.
            dispatch::main().async([key, refresh, changed = *changed] {
                // The changed key is copied into the queued block because the std::any belongs
                // only to this handler call. The screen's key is read only when the block runs on
                // the main queue.
                const std::string wanted = key();
                if (!wanted.empty() && wanted == changed) refresh();
            });
        }));
}
