#pragma once

#include <stdexcept>
#include <string>

namespace db {

// A misuse of the database layer (an unknown predicate or field, a write outside a write
// transaction, an object used with a handle it does not belong to) or a failed SQLite call.
// Thrown inside the layer; `Database::write` catches it and rolls the transaction back.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
    // SQLite's result code of a failed call (extended); 0 for a misuse of the layer.
    int code() const { return code_; }

private:
    int code_ = 0;
};

}  // namespace db
