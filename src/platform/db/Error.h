#pragma once

#include <stdexcept>
#include <string>

namespace db {

// A misuse of the database layer (an unknown predicate or field, a write outside a write
// transaction, an object used with a handle it does not belong to) or a failed SQLite call.
// Thrown inside the layer; `Database::write` catches it and rolls the transaction back.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace db
