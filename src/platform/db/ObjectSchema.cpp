/*
 * Validates a type's shape when it is built and derives which fields become columns of its table.
 * It also builds the quoted SQL identifiers for the table, the list tables and the columns. The
 * column maps filled in by the constructor are what columnOf answers from.
 */
#include "platform/db/ObjectSchema.h"

#include "platform/db/Error.h"

namespace db {

namespace {

// Doubles every double quote inside the name, so a"b becomes "a""b" and stays one identifier.
std::string quoted(const std::string& identifier) {
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace

bool valueFits(PropertyKind kind, const Value& value) {
    switch (kind) {
    case PropertyKind::Text: return std::holds_alternative<std::string>(value);
    case PropertyKind::Integer: return std::holds_alternative<std::int64_t>(value);
    case PropertyKind::Bool: return std::holds_alternative<bool>(value);
    default: return false;
    }
}

ObjectSchema::ObjectSchema(std::string name, std::string primaryKey, std::vector<Property> properties)
    : name_(std::move(name)), primaryKey_(std::move(primaryKey)), properties_(std::move(properties)) {
    auto key = indexOf(primaryKey_);
    // The key must name an existing field of kind Text; any other key, or no such field, fails
    // construction with db::Error.
    if (!key || properties_[*key].kind != PropertyKind::Text)
        throw Error("type " + name_ + ": primary key must be a text field");
    primaryKeyIndex_ = *key;
    columnOf_.resize(properties_.size());
    // List fields get no column: for fields (key, tags list, count), columns_ is {0, 2} and
    // columnOf_ is {0, nullopt, 1}.
    for (std::size_t i = 0; i < properties_.size(); ++i) {
        if (!properties_[i].isColumn()) continue;
        columnOf_[i] = columns_.size();
        columns_.push_back(i);
    }
}

std::optional<std::size_t> ObjectSchema::indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < properties_.size(); ++i)
        if (properties_[i].name == name) return i;
    return std::nullopt;
}

std::optional<std::size_t> ObjectSchema::columnOf(std::size_t propertyIndex) const {
    return propertyIndex < columnOf_.size() ? columnOf_[propertyIndex] : std::nullopt;
}

std::string ObjectSchema::tableName() const { return quoted(name_); }

std::string ObjectSchema::listTableName(std::size_t propertyIndex) const {
    return quoted(name_ + "_" + properties_[propertyIndex].name);
}

std::string ObjectSchema::columnName(std::size_t propertyIndex) const {
    return quoted(properties_[propertyIndex].name);
}

}  // namespace db
