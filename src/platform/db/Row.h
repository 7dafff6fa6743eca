#pragma once

#include "platform/db/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace db {

class Database;

// The stored columns of one object, in ObjectSchema::columns() order; a reference field
// holds the referenced object's key, nullopt when empty.
using Row = std::vector<std::optional<Value>>;

// Identifies a state of the database as one handle sees it: it changes whenever a handle of
// the same file in this process commits, or this handle writes. Cached rows and result lists
// are reused only while it stays the same, so reads show the stored values of the moment.
struct Stamp {
    std::uint64_t commits = 0;
    std::uint64_t localChanges = 0;
    bool operator==(const Stamp&) const = default;
};

// What the database hands to a model type's accessor initialiser: the handle, the
// object's key and, when the caller already read it, its row.
struct Accessor {
    std::shared_ptr<Database> database;
    std::string key;
    std::optional<Row> row;
    Stamp stamp;
};

}  // namespace db
