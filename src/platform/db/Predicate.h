#pragma once

#include "platform/db/ObjectSchema.h"
#include "platform/db/Value.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

// A parsed filter: a conjunction of field tests. The accepted texts are the forms the app
// sends:
//   field == %@        field = %@        field = 12        field == false
//   field CONTAINS[nc] %@                 test AND test     test and test
// "%@" takes the next argument. Arguments are kept as values and bound to SQL parameters;
// they never become part of SQL text. Anything else is rejected with db::Error.
struct Condition {
    enum class Op { Equal, ContainsIgnoringCase };
    std::size_t property;
    Op op;
    Value argument;
};

class Predicate {
public:
    // Throws db::Error for an unknown form or field, a wrong argument count or kind.
    static Predicate parse(const ObjectSchema& schema, std::string_view text, const std::vector<Value>& arguments);

    const std::vector<Condition>& conditions() const { return conditions_; }

    // SQL condition over the columns of `tableAlias`, with "?" for each bound value, which
    // is appended to `binds`.
    std::string sql(const ObjectSchema& schema, const std::string& tableAlias, std::vector<Value>& binds) const;

    // Evaluates the predicate in memory; `field` reads a scalar field of the candidate.
    bool matches(const std::function<Value(std::size_t)>& field) const;

    // Both predicates must hold.
    Predicate operator&&(const Predicate& other) const;

private:
    std::vector<Condition> conditions_;
};

}  // namespace db
