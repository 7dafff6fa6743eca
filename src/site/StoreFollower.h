#pragma once

#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <string>
#include <vector>

// Lets an open screen follow what the site clients store (site/StoreChanges.h): while the
// follower lives, every notification of a followed name whose key the screen asks about calls
// the screen's refresh on the main queue, after the posting code has finished.
class StoreFollower {
public:
    StoreFollower() = default;
    ~StoreFollower();
    StoreFollower(const StoreFollower&) = delete;
    StoreFollower& operator=(const StoreFollower&) = delete;

    // `key` is read when a notification comes (the screen's title or episode may change while
    // it is open); an empty key matches nothing. `refresh` is queued, so it may find its
    // screen gone: it guards its own target.
    void follow(const char* name, std::function<std::string()> key, std::function<void()> refresh);

private:
    std::vector<NotificationCenter::Token> tokens_;
};
