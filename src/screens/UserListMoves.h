#pragma once

#include <memory>
#include <string>

class Media;

// Takes the title out of every one of the user's lists and, for "pending", "favorite", "seen"
// ("following" for a series only), appends it at the end of the list of that status and kind;
// the stored user lists (StoredLists.h) follow in the same way, so the next sync of the list
// starts from them. Main thread; `title` belongs to its database handle.
void moveInUserLists(const std::shared_ptr<Media>& title, const std::string& status, bool isSerie);
