#pragma once

#include "platform/db/Value.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// What a field of a stored type holds.
enum class PropertyKind {
    Text,     // full Unicode text, never absent
    Integer,  // 64-bit signed
    Bool,
    Object,   // optional reference to one object of `target`
    List,     // ordered list of references to objects of `target`, or of texts when target is empty
};

struct Property {
    std::string name;
    PropertyKind kind;
    std::string target;  // the referenced type's name (Object, List of objects)

    bool isColumn() const { return kind != PropertyKind::List; }
    bool isScalar() const {
        return kind == PropertyKind::Text || kind == PropertyKind::Integer || kind == PropertyKind::Bool;
    }
};

// True when `value` is of the kind a scalar field of `kind` holds.
bool valueFits(PropertyKind kind, const Value& value);

// One stored type: its name, its fields in declaration order and its primary key (a text
// field). Each type becomes one table; each list field one table of (owner, position, item).
class ObjectSchema {
public:
    ObjectSchema(std::string name, std::string primaryKey, std::vector<Property> properties);

    const std::string& name() const { return name_; }
    const std::string& primaryKey() const { return primaryKey_; }
    std::size_t primaryKeyIndex() const { return primaryKeyIndex_; }
    const std::vector<Property>& properties() const { return properties_; }
    const Property& property(std::size_t index) const { return properties_[index]; }

    // The index of a field by name; nullopt when the type has no such field.
    std::optional<std::size_t> indexOf(std::string_view name) const;

    // Indices of the fields stored as columns of the type's table, in order.
    const std::vector<std::size_t>& columns() const { return columns_; }
    // The column number (in `columns()`) of a field, or nullopt for a list.
    std::optional<std::size_t> columnOf(std::size_t propertyIndex) const;

    // SQL names (quoted identifiers; built from the schema, never from outside input).
    std::string tableName() const;
    std::string listTableName(std::size_t propertyIndex) const;
    std::string columnName(std::size_t propertyIndex) const;

private:
    std::string name_;
    std::string primaryKey_;
    std::vector<Property> properties_;
    std::size_t primaryKeyIndex_ = 0;
    std::vector<std::size_t> columns_;
    std::vector<std::optional<std::size_t>> columnOf_;
};

}  // namespace db
