#pragma once

#include <string>

// What the site clients have just stored, for the screens that show it. Posted on the
// default notification centre from the thread that wrote (the main queue for the site's
// pages and the media API's answers); the object is the std::string key named below.
namespace site {

// A title's details, seasons, episodes or seen marks, or its continue position, changed
// (a title page, a media-API record, a session check that let a page's marks in). Object: the
// title's id.
inline constexpr const char* kTitleStoredNotification = "TitleStored";
// A links page's links were stored. Object: the episode's id, or the film's title id.
inline constexpr const char* kLinksStoredNotification = "LinksStored";

void postTitleStored(const std::string& mediaId);
void postLinksStored(const std::string& ownerId);

}  // namespace site
