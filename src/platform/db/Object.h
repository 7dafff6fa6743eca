#pragma once

#include "platform/db/Database.h"
#include "platform/db/ObjectSchema.h"
#include "platform/db/Row.h"
#include "platform/db/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace db {

class Database;
class Object;
template <class T> class List;

// An element of a standalone list: an object, or a text for lists of texts.
using ListItem = std::variant<std::shared_ptr<Object>, std::string>;

namespace detail {

// Everything an object is. Shared by the object and the lists handed out for it, so a list
// keeps working when the object is stored (and turns from standalone into managed).
struct ObjectState {
    const ObjectSchema* schema = nullptr;

    // Standalone values, by property index. Kept while the first store of the object is not
    // committed yet, so a rolled-back transaction gives the object back as it was.
    std::vector<Value> values;
    std::vector<std::shared_ptr<Object>> links;
    std::vector<std::vector<ListItem>> lists;

    // Managed: the handle that stores it and its primary key.
    std::shared_ptr<Database> database;
    std::string key;
    Row row;
    Stamp rowStamp;
    bool rowLoaded = false;

    bool managed() const { return database != nullptr; }
    void initStandalone();
};

}  // namespace detail

// Base of the stored model types. An object is either standalone (its values live in
// memory; made by the model's initialisers and builders) or managed (bound to a database
// handle and its key: getters read the stored values of the moment, setters write inside
// the handle's write transaction). Storing a standalone object with Database::add makes
// it managed. Model objects are held by std::shared_ptr and are used on one thread only.
class Object {
public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const ObjectSchema& objectSchema() const { return *state_->schema; }
    bool isManaged() const { return state_->managed(); }
    // The handle of a managed object; null for a standalone one.
    const std::shared_ptr<Database>& database() const { return state_->database; }

    // Key-value access to scalar fields by name. db::Error for an unknown or non-scalar
    // field or a value of another kind; writes to a managed object need a write transaction.
    Value value(std::string_view field) const;
    void setValue(std::string_view field, const Value& value);
    // Several scalar fields at once, checked before anything is written. A stored object
    // writes only the fields whose stored value differs, in one statement (none when nothing
    // changes), and needs a write transaction even then.
    void setValues(const ValueMap& values);

    // The primary key's value.
    std::string primaryKeyValue() const;
    // The same stored object (same handle and key), or the same standalone object.
    bool isSameObject(const Object& other) const;

    const std::shared_ptr<detail::ObjectState>& state() const { return state_; }

    // A managed object's stored values as its handle reads them now (read again when the cached
    // ones are stale), with the count of commits they are current at; nullopt for a standalone
    // object and inside a write transaction, whose values are not committed yet.
    struct CommittedRow {
        Row row;
        std::uint64_t commits = 0;
    };
    std::optional<CommittedRow> committedRow() const;

protected:
    // Standalone with every field at its default (empty text, 0, false, no object, empty list).
    explicit Object(const ObjectSchema& schema);
    // Standalone with the defaults, then the scalar fields named in `values`.
    Object(const ObjectSchema& schema, const ValueMap& values);
    // Managed: stands for the stored row under `accessor.key`.
    Object(const ObjectSchema& schema, Accessor accessor);

    std::string textField(std::size_t property) const;
    std::int64_t integerField(std::size_t property) const;
    bool boolField(std::size_t property) const;
    void setField(std::size_t property, Value value);

    template <class T> std::shared_ptr<T> objectField(std::size_t property) const;
    void setObjectField(std::size_t property, const std::shared_ptr<Object>& object);

    template <class T> List<T> listField(std::size_t property) const { return List<T>(state_, property); }

private:
    Value fieldValue(std::size_t property) const;
    const Row& currentRow() const;
    // For a managed object: the key of the referenced object (nullopt when empty).
    std::optional<std::string> linkedKey(std::size_t property) const;
    std::shared_ptr<Object> standaloneLink(std::size_t property) const;

    std::shared_ptr<detail::ObjectState> state_;
};

template <class T> std::shared_ptr<T> Object::objectField(std::size_t property) const {
    if (!isManaged()) return std::static_pointer_cast<T>(standaloneLink(property));
    auto key = linkedKey(property);
    if (!key) return nullptr;
    return state_->database->template object<T>(*key);
}

}  // namespace db
