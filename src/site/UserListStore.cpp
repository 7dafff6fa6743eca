#include "site/UserListStore.h"

#include "model/StoredLists.h"

#include <unordered_map>

namespace {

// What a list page says of a title; the rest of a stored title stays as it is.
const std::vector<std::size_t>& listFields() {
    static const std::vector<std::size_t> fields = {Media::Id,     Media::Title, Media::Year,   Media::Poster,
                                                    Media::Rating, Media::Href,  Media::Status, Media::IsSerie};
    return fields;
}

}  // namespace

std::optional<StoredUserList> storeUserList(db::Database& database, const std::vector<ListItem>& items,
                                            const std::string& word, bool isSerie) {
    std::vector<std::vector<db::Value>> rows;
    std::vector<std::string> keys;
    rows.reserve(items.size());
    keys.reserve(items.size());
    for (const auto& item : items) {
        auto texts = Media::scrapedTexts(item.id, item.title, item.year, item.poster, item.rating, item.href);
        keys.push_back(texts[Media::Id]);
        std::vector<db::Value> row;
        row.reserve(listFields().size());
        for (auto& text : texts) row.emplace_back(std::move(text));
        row.emplace_back(word);
        row.emplace_back(isSerie);
        rows.push_back(std::move(row));
    }

    MediaList stored;
    MediaList inPageOrder;
    const bool written = database.write([&] {
        // Nothing is read first: the titles that lose the word are found by the update itself,
        // and the stored rows of the page's titles come back from the statements that write them.
        database.objects<Media>()
            .filter("status == %@ AND isSerie == %@", word, isSerie)
            .setValueExcept("status", std::string(), keys);
        stored = database.storeFields<Media>(listFields(), std::move(rows));
        std::unordered_map<std::string, std::shared_ptr<Media>> byKey;
        byKey.reserve(stored.size());
        for (const auto& title : stored) byKey.emplace(title->id(), title);
        inPageOrder.reserve(keys.size());
        for (const auto& key : keys) inPageOrder.push_back(byKey.at(key));
        setStoredUserList(database, word, isSerie, inPageOrder);
    });
    if (!written) return std::nullopt;
    return StoredUserList{std::move(stored), std::move(inPageOrder)};
}
