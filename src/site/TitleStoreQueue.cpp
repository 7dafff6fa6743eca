#include "site/TitleStoreQueue.h"

#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/SerialQueue.h"

#include <unordered_map>

namespace site {

dispatch::Queue& titleStoreQueue() {
    static dispatch::SerialQueue queue;
    return queue;
}

TitlesHandOver::TitlesHandOver(std::vector<std::shared_ptr<Media>> titles) {
    items_.reserve(titles.size());
    for (auto& title : titles) {
        if (!title) continue;
        if (title->isManaged()) {
            items_.push_back({title->id(), nullptr});
        } else {
            items_.push_back({std::string(), std::move(title)});
        }
    }
}

std::optional<std::vector<std::shared_ptr<Media>>> TitlesHandOver::resolve() && {
    std::vector<std::string> keys;
    for (const auto& item : items_) {
        if (!item.unstored) keys.push_back(item.key);
    }
    std::unordered_map<std::string, std::shared_ptr<Media>> stored;
    if (!keys.empty()) {
        auto database = db::Database::open();
        if (!database) return std::nullopt;
        try {
            stored = database->objectsByKey<Media>(keys);
        } catch (const db::Error&) {
            return std::nullopt;
        }
    }
    std::vector<std::shared_ptr<Media>> titles;
    titles.reserve(items_.size());
    for (auto& item : items_) {
        if (item.unstored) {
            titles.push_back(std::move(item.unstored));
        } else if (auto found = stored.find(item.key); found != stored.end()) {
            titles.push_back(found->second);
        }
    }
    return titles;
}

}  // namespace site
