/*
 * Posts the two store notifications on the default notification centre, each carrying the given id
 * as its std::string object.
 */
#include "site/StoreChanges.h"

#include "platform/foundation/NotificationCenter.h"

namespace site {

void postTitleStored(const std::string& mediaId) {
    NotificationCenter::defaultCenter().post(kTitleStoredNotification, mediaId);
}

void postLinksStored(const std::string& ownerId) {
    NotificationCenter::defaultCenter().post(kLinksStoredNotification, ownerId);
}

}  // namespace site
