/*
 * Object keeps its data in a shared ObjectState. A standalone object holds values, links and
 * lists, one slot per schema property. A managed one holds a database handle and its key, and
 * reads its row lazily through `currentRow`, which reloads whenever the handle no longer calls the
 * cached stamp current. Each write checks the value against the property's kind, then goes either
 * into the standalone vectors or to the handle's update calls. A stored object's primary key
 * cannot change, but setting it to its present value is accepted and does nothing.
 */
#include "platform/db/Object.h"

#include "platform/db/Error.h"

namespace db {

namespace {

// Integer gives 0, Bool gives false, and every other kind an empty string. It fills a new
// standalone object and stands in for a managed row's empty cell.
Value defaultValue(PropertyKind kind) {
    switch (kind) {
    case PropertyKind::Integer: return Value(std::int64_t{0});
    case PropertyKind::Bool: return Value(false);
    default: return Value(std::string());
    }
}

}  // namespace

// Each of the three vectors gets one slot per property in schema order, so one property index
// addresses all of them. `values` is cleared first because it is filled by `push_back`.
void detail::ObjectState::initStandalone() {
    const auto count = schema->properties().size();
    values.clear();
    for (const auto& property : schema->properties()) values.push_back(defaultValue(property.kind));
    links.assign(count, nullptr);
    lists.assign(count, {});
}

Object::Object(const ObjectSchema& schema) : state_(std::make_shared<detail::ObjectState>()) {
    state_->schema = &schema;
    state_->initStandalone();
}

// Defaults come first through the delegated constructor, so a field missing from the map keeps its
// default. An unknown, non-scalar or wrongly kinded entry throws.
Object::Object(const ObjectSchema& schema, const ValueMap& values) : Object(schema) {
    for (const auto& [name, value] : values) setValue(name, value);
}

// No `initStandalone` here: values, links and lists stay empty for a managed object. A row handed
// in is cached with its stamp, so the first read skips `loadRow`.
Object::Object(const ObjectSchema& schema, Accessor accessor) : state_(std::make_shared<detail::ObjectState>()) {
    state_->schema = &schema;
    if (!accessor.database) throw Error("accessor of " + schema.name() + " without a database handle");
    state_->database = std::move(accessor.database);
    state_->key = std::move(accessor.key);
    if (accessor.row) {
        state_->row = std::move(*accessor.row);
        state_->rowStamp = accessor.stamp;
        state_->rowLoaded = true;
    }
}

const Row& Object::currentRow() const {
    auto& state = *state_;
    if (!state.rowLoaded || !state.database->isCurrent(state.rowStamp)) {
        // The stamp is read before the row, so the row kept is at least as new as the stamp stored
        // with it.
        const Stamp now = state.database->stamp();
        auto row = state.database->loadRow(*state.schema, state.key);
        // A row that is not there (never the case while nothing deletes) reads as defaults.
        state.row = row ? std::move(*row) : Row(state.schema->columns().size());
        state.rowStamp = now;
        state.rowLoaded = true;
    }
    return state.row;
}

// Returns nothing for a standalone object, or while the handle is inside a write transaction,
// where a row read could hold changes not yet committed.
std::optional<Object::CommittedRow> Object::committedRow() const {
    if (!isManaged() || state_->database->isInWriteTransaction()) return std::nullopt;
    // The count first: a commit between it and the row's check makes the count older than the
    // row, and a handle comparing it with its own later count reads the row again.
    const auto commits = state_->database->stamp().commits;
    return CommittedRow{currentRow(), commits};
}

// A standalone object answers from its own values. A managed one answers its primary key from the
// stored key, not the row. Any other property is looked up through `columnOf`, which must have a
// column, and an empty cell reads as its kind's default.
Value Object::fieldValue(std::size_t property) const {
    const auto& schemaProperty = state_->schema->property(property);
    if (!isManaged()) return state_->values[property];
    if (property == state_->schema->primaryKeyIndex()) return Value(state_->key);
    const auto& cell = currentRow()[*state_->schema->columnOf(property)];
    return cell ? *cell : defaultValue(schemaProperty.kind);
}

// `std::get` throws `bad_variant_access` when the property's kind does not match the accessor
// used.
std::string Object::textField(std::size_t property) const { return std::get<std::string>(fieldValue(property)); }
std::int64_t Object::integerField(std::size_t property) const { return std::get<std::int64_t>(fieldValue(property)); }
bool Object::boolField(std::size_t property) const { return std::get<bool>(fieldValue(property)); }

// The kind check comes before the managed branch, so standalone objects reject wrong kinds too. A
// managed non-key field goes straight to `updateColumn`, one call per field.
void Object::setField(std::size_t property, Value value) {
    const auto& schema = *state_->schema;
    const auto& schemaProperty = schema.property(property);
    if (!valueFits(schemaProperty.kind, value))
        throw Error("wrong kind of value for " + schema.name() + "." + schemaProperty.name);
    if (!isManaged()) {
        state_->values[property] = std::move(value);
        return;
    }
    if (property == schema.primaryKeyIndex()) {
        if (value == Value(state_->key)) return;
        throw Error("the primary key of a stored " + schema.name() + " cannot change");
    }
    state_->database->updateColumn(schema, state_->key, property, value);
}

// Only scalar properties are reachable by name; a list or reference property throws as if it did
// not exist.
Value Object::value(std::string_view field) const {
    auto index = state_->schema->indexOf(field);
    if (!index || !state_->schema->property(*index).isScalar())
        throw Error("type " + state_->schema->name() + " has no field " + std::string(field));
    return fieldValue(*index);
}

void Object::setValue(std::string_view field, const Value& value) {
    auto index = state_->schema->indexOf(field);
    if (!index || !state_->schema->property(*index).isScalar())
        throw Error("type " + state_->schema->name() + " has no field " + std::string(field));
    setField(*index, value);
}

// Every entry is checked before anything is written, so a bad name or kind leaves the object as it
// was. A managed object then makes one `updateColumns` call. For example, {title: "X", id: its own
// key} sends only title.
void Object::setValues(const ValueMap& values) {
    const auto& schema = *state_->schema;
    std::vector<std::pair<std::size_t, Value>> fields;
    for (const auto& [name, value] : values) {
        auto index = schema.indexOf(name);
        if (!index || !schema.property(*index).isScalar())
            throw Error("type " + schema.name() + " has no field " + name);
        if (!valueFits(schema.property(*index).kind, value))
            throw Error("wrong kind of value for " + schema.name() + "." + name);
        fields.emplace_back(*index, value);
    }
    if (!isManaged()) {
        for (auto& [index, value] : fields) state_->values[index] = std::move(value);
        return;
    }
    state_->database->requireWrite("setting", &schema);
    std::vector<std::pair<std::size_t, Value>> columns;
    for (auto& [index, value] : fields) {
        if (index == schema.primaryKeyIndex()) {
            if (value == Value(state_->key)) continue;
            throw Error("the primary key of a stored " + schema.name() + " cannot change");
        }
        columns.emplace_back(index, std::move(value));
    }
    state_->database->updateColumns(schema, state_->key, columns);
}

// A managed object's text key comes from its stored key, not from a row read.
std::string Object::primaryKeyValue() const { return textField(state_->schema->primaryKeyIndex()); }

// Copies share one state and match at once. Otherwise both must be managed, on the same handle,
// with the same schema name and key, so two standalone objects with different states never match.
bool Object::isSameObject(const Object& other) const {
    if (state_ == other.state_) return true;
    return isManaged() && other.isManaged() && state_->database == other.state_->database &&
           state_->schema->name() == other.state_->schema->name() && state_->key == other.state_->key;
}

// Reads the managed row: an empty cell means no link, otherwise the cell holds the target's key as
// text.
std::optional<std::string> Object::linkedKey(std::size_t property) const {
    const auto& cell = currentRow()[*state_->schema->columnOf(property)];
    if (!cell) return std::nullopt;
    return std::get<std::string>(*cell);
}

std::shared_ptr<Object> Object::standaloneLink(std::size_t property) const { return state_->links[property]; }

// A null object clears the reference. It is stored standalone as null, and managed as an empty
// optional passed to `updateColumn`. A non-null object must be of the property's target type.
void Object::setObjectField(std::size_t property, const std::shared_ptr<Object>& object) {
    const auto& schema = *state_->schema;
    const auto& schemaProperty = schema.property(property);
    if (schemaProperty.kind != PropertyKind::Object) throw Error(schema.name() + "." + schemaProperty.name + " is no reference");
    if (object && object->objectSchema().name() != schemaProperty.target)
        throw Error(schema.name() + "." + schemaProperty.name + " refers to " + schemaProperty.target);
    if (!isManaged()) {
        state_->links[property] = object;
        return;
    }
    auto& database = *state_->database;
    database.requireWrite("setting", &schema, property);
    std::optional<Value> key;
    if (object) key = Value(database.keyForListing(object));
    database.updateColumn(schema, state_->key, property, key);
}

}  // namespace db
