/*
 * Implements ResultsCore, which serves two kinds of result: a live query on a database handle, or
 * a fixed list of standalone objects. It answers counting, element access, filtering, bulk field
 * updates and removal, and each method branches on whether database_ is set. For a live query,
 * rows come from Database::select and are cached with the handle's stamp. The cache is reloaded
 * once the handle reports that stamp stale. Managed elements are handed out as accessors built
 * from each cached row's primary key column.
 */
#include "platform/db/Results.h"

#include "platform/db/Error.h"

#include <unordered_set>

namespace db::detail {

ResultsCore::ResultsCore(std::shared_ptr<Database> database, const ObjectSchema& schema,
                         std::optional<Predicate> predicate, std::optional<ListScope> scope)
    : schema_(&schema), database_(std::move(database)), predicate_(std::move(predicate)), scope_(std::move(scope)) {}

ResultsCore::ResultsCore(const ObjectSchema& schema, std::vector<std::shared_ptr<Object>> objects)
    : schema_(&schema), objects_(std::move(objects)) {}

const std::vector<Row>& ResultsCore::rows() const {
    if (!rowsLoaded_ || !database_->isCurrent(rowsStamp_)) {
        // The stamp is taken before the select, so the cached rows are never labelled as newer
        // than the read that produced them.
        const Stamp now = database_->stamp();
        rows_ = database_->select(*schema_, predicate_ ? &*predicate_ : nullptr, scope_ ? &*scope_ : nullptr);
        rowsStamp_ = now;
        rowsLoaded_ = true;
    }
    return rows_;
}

// For a live query this runs the query, or reuses the cached rows while they are current.
std::size_t ResultsCore::count() const { return database_ ? rows().size() : objects_.size(); }

std::optional<ResultsCore::Item> ResultsCore::at(std::size_t index) const {
    if (!database_) {
        if (index >= objects_.size()) return std::nullopt;
        return Item(objects_[index]);
    }
    const auto& current = rows();
    if (index >= current.size()) return std::nullopt;
    const Row& row = current[index];
    // The primary key is always a text field and so always has a column, so the dereference and
    // std::get find a value.
    auto keyColumn = *schema_->columnOf(schema_->primaryKeyIndex());
    // Besides the key, the accessor carries the row and the stamp it was read at.
    return Item(Accessor{database_, std::get<std::string>(*row[keyColumn]), row, rowsStamp_});
}

std::vector<ResultsCore::Item> ResultsCore::all() const {
    std::vector<Item> items;
    if (!database_) {
        for (const auto& object : objects_) items.emplace_back(object);
        return items;
    }
    const auto& current = rows();
    auto keyColumn = *schema_->columnOf(schema_->primaryKeyIndex());
    items.reserve(current.size());
    for (const auto& row : current)
        items.emplace_back(Accessor{database_, std::get<std::string>(*row[keyColumn]), row, rowsStamp_});
    return items;
}

ResultsCore ResultsCore::filtered(const Predicate& predicate) const {
    if (database_) {
        // A live query is not run here: the new condition is joined to the existing predicate and
        // the list scope is kept.
        return ResultsCore(database_, *schema_, predicate_ ? *predicate_ && predicate : predicate, scope_);
    }
    std::vector<std::shared_ptr<Object>> kept;
    for (const auto& object : objects_) {
        // Standalone objects are tested in memory, reading each tested field by name through
        // Object::value.
        bool match = predicate.matches(
            [&](std::size_t property) { return object->value(schema_->property(property).name); });
        if (match) kept.push_back(object);
    }
    return ResultsCore(*schema_, std::move(kept));
}

std::size_t ResultsCore::settableField(std::string_view field, const Value& value) const {
    auto index = schema_->indexOf(field);
    if (!index || !schema_->property(*index).isScalar())
        throw Error("type " + schema_->name() + " has no field " + std::string(field));
    if (!valueFits(schema_->property(*index).kind, value))
        throw Error("wrong kind of value for " + schema_->name() + "." + std::string(field));
    // Key changes are refused even when the kind fits, since stored objects are addressed by their
    // key.
    if (*index == schema_->primaryKeyIndex()) throw Error("the primary key of a stored object cannot change");
    return *index;
}

void ResultsCore::setValue(std::string_view field, const Value& value) const {
    if (!database_) {
        for (const auto& object : objects_) object->setValue(field, value);
        return;
    }
    database_->requireWrite("setting a field on a query result of", schema_);
    const auto index = settableField(field, value);
    // Take the keys first: the update may change which objects the query selects.
    auto keyColumn = *schema_->columnOf(schema_->primaryKeyIndex());
    std::vector<std::string> keys;
    for (const auto& row : rows()) keys.push_back(std::get<std::string>(*row[keyColumn]));
    database_->updateColumnForKeys(*schema_, keys, index, value);
}

void ResultsCore::setValueExcept(std::string_view field, const Value& value,
                                 const std::vector<std::string>& keptKeys) const {
    // For a query of a whole type, one statement updates every row that matches the predicate (all
    // rows when there is none) whose key is not kept.
    if (database_ && !scope_) {
        database_->requireWrite("setting a field on a query result of", schema_);
        const auto index = settableField(field, value);
        database_->updateColumnExcept(*schema_, predicate_ ? *predicate_ : Predicate(), keptKeys, index, value);
        return;
    }
    const std::unordered_set<std::string> kept(keptKeys.begin(), keptKeys.end());
    std::vector<std::shared_ptr<Object>> others;
    // Standalone objects are filtered by key and then updated through setValue's standalone
    // branch.
    if (!database_) {
        for (const auto& object : objects_)
            if (!kept.count(object->primaryKeyValue())) others.push_back(object);
        ResultsCore(*schema_, std::move(others)).setValue(field, value);
        return;
    }
    // For a list query, the current rows' keys minus the kept ones are collected and updated by
    // key.
    database_->requireWrite("setting a field on a query result of", schema_);
    const auto index = settableField(field, value);
    auto keyColumn = *schema_->columnOf(schema_->primaryKeyIndex());
    std::vector<std::string> keys;
    for (const auto& row : rows()) {
        const auto& key = std::get<std::string>(*row[keyColumn]);
        if (!kept.count(key)) keys.push_back(key);
    }
    database_->updateColumnForKeys(*schema_, keys, index, value);
}

void ResultsCore::removeAll() const {
    // Removal works only on a query of a whole type; standalone results and list queries throw.
    if (!database_ || scope_) throw Error("only a query of the stored objects of " + schema_->name() + " can remove them");
    database_->removeRows(*schema_, predicate_ ? &*predicate_ : nullptr);
}

}  // namespace db::detail
