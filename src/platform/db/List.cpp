/*
 * ListCore sends each list operation one of two ways, decided by whether the owning object is
 * managed. A managed owner passes it to its database handle, scoped to the owner's schema, this
 * property's index and the owner's key. A standalone owner reads and edits the vector of variants
 * at `lists[property_]` in its own state. Standalone reads filter that vector by alternative:
 * `objects()` and `keys()` skip texts, and `texts()` skips objects.
 */
#include "platform/db/List.h"

#include "platform/db/Error.h"

namespace db::detail {

ListCore::ListCore(std::shared_ptr<ObjectState> owner, std::size_t property)
    : owner_(std::move(owner)), property_(property) {}

// Names one stored list: the owner's schema, which of its properties, and the owner's key.
ListScope ListCore::scope() const { return ListScope{owner_->schema, property_, owner_->key}; }

std::size_t ListCore::count() const {
    if (owner_->managed()) return owner_->database->listCount(scope());
    return owner_->lists[property_].size();
}

ResultsCore ListCore::objects(const ObjectSchema& elementSchema) const {
    // A managed list reads through the handle as a result scoped to this list; a standalone one is
    // copied now, so later appends to the owner do not show in it.
    if (owner_->managed()) return ResultsCore(owner_->database, elementSchema, std::nullopt, scope());
    std::vector<std::shared_ptr<Object>> items;
    for (const auto& item : owner_->lists[property_])
        if (auto object = std::get_if<std::shared_ptr<Object>>(&item)) items.push_back(*object);
    return ResultsCore(elementSchema, std::move(items));
}

std::vector<std::string> ListCore::texts() const {
    if (owner_->managed()) return owner_->database->listItems(scope());
    std::vector<std::string> items;
    for (const auto& item : owner_->lists[property_])
        if (auto text = std::get_if<std::string>(&item)) items.push_back(*text);
    return items;
}

std::vector<std::string> ListCore::keys() const {
    // A managed list returns its stored items as they are, the same call `texts()` makes; a
    // standalone list reads each object's primary key instead.
    if (owner_->managed()) return owner_->database->listItems(scope());
    std::vector<std::string> keys;
    for (const auto& item : owner_->lists[property_]) {
        if (auto object = std::get_if<std::shared_ptr<Object>>(&item)) keys.push_back((*object)->primaryKeyValue());
    }
    return keys;
}

// The target type is checked before the managed branch, so standalone lists reject a wrong type
// too. A standalone owner keeps the object itself, while a stored list keeps only the key
// `keyForListing` gives it, after `requireWrite`.
void ListCore::appendObject(const std::shared_ptr<Object>& object) const {
    if (!object) throw Error("cannot append an empty object reference");
    const auto& property = owner_->schema->property(property_);
    if (object->objectSchema().name() != property.target)
        throw Error(owner_->schema->name() + "." + property.name + " lists " + property.target);
    if (!owner_->managed()) {
        owner_->lists[property_].push_back(object);
        return;
    }
    auto& database = *owner_->database;
    database.requireWrite("appending to", owner_->schema, property_);
    database.listAppend(scope(), database.keyForListing(object));
}

void ListCore::appendText(const std::string& text) const {
    if (owner_->managed()) owner_->database->listAppend(scope(), text);
    else owner_->lists[property_].push_back(text);
}

void ListCore::removeAll() const {
    if (owner_->managed()) owner_->database->listClear(scope());
    else owner_->lists[property_].clear();
}

}  // namespace db::detail
