/*
 * Gives the title store its one serial queue and carries titles from it to the main queue. The
 * constructor splits the titles into database references for stored ones and the objects
 * themselves for standalone ones. resolve then rebuilds the list in the main thread's handle,
 * keeping the original order.
 */
#include "site/TitleStoreQueue.h"

#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/SerialQueue.h"

namespace site {

// Built on first use and shared by every caller, so all store work runs one job at a time.
dispatch::Queue& titleStoreQueue() {
    static dispatch::SerialQueue queue;
    return queue;
}

TitlesHandOver::TitlesHandOver(std::vector<std::shared_ptr<Media>> titles) {
    items_.reserve(titles.size());
    for (auto& title : titles) {
        // Null titles are dropped here and never reach resolve.
        if (!title) continue;
        if (title->isManaged()) {
            items_.push_back({db::ThreadSafeReference<Media>::withValues(title), nullptr});
        } else {
            items_.push_back({std::nullopt, std::move(title)});
        }
    }
}

std::optional<std::vector<std::shared_ptr<Media>>> TitlesHandOver::resolve() && {
    std::vector<db::ThreadSafeReference<Media>> references;
    for (const auto& item : items_) {
        if (item.stored) references.push_back(*item.stored);
    }
    std::vector<std::shared_ptr<Media>> stored;
    if (!references.empty()) {
        // Opened only when some title was stored, so a list of standalone titles resolves without
        // a database; a failing open or query makes the whole list nullopt.
        auto database = db::Database::open();
        if (!database) return std::nullopt;
        try {
            stored = database->resolveAll(references);
        } catch (const db::Error&) {
            return std::nullopt;
        }
    }
    std::vector<std::shared_ptr<Media>> titles;
    titles.reserve(items_.size());
    // resolveAll answers one entry per reference in item order, so next walks stored alongside the
    // stored items; a null entry is a title no longer found.
    std::size_t next = 0;
    for (auto& item : items_) {
        if (item.unstored) {
            titles.push_back(std::move(item.unstored));
        } else if (auto& title = stored[next++]) {
            titles.push_back(std::move(title));
        }
    }
    return titles;
}

}  // namespace site
