/*
 * Defines the stored shape of a cast member: four text properties keyed by href. It also defines
 * constructors that all bind to that one schema.
 */
#include "model/Artistas.h"

#include "platform/db/Error.h"

const db::ObjectSchema& Artistas::schema() {
    static const db::ObjectSchema schema("Artistas", "href", {
        {"nombre", db::PropertyKind::Text, ""},
        {"interpreta", db::PropertyKind::Text, ""},
        {"imagen", db::PropertyKind::Text, ""},
        {"href", db::PropertyKind::Text, ""},
    });
    return schema;
}

Artistas::Artistas() : db::Object(schema()) {}

Artistas::Artistas(const db::ValueMap& values) : db::Object(schema(), values) {}

Artistas::Artistas(db::Accessor accessor) : db::Object(schema(), std::move(accessor)) {}

Artistas::Artistas(const std::optional<db::ValueMap>& values, const db::ObjectSchema& objectSchema)
    : db::Object(schema(), values.value_or(db::ValueMap{})) {
    // The values are adopted before the check, but a schema with any other name throws db::Error,
    // so no object of the wrong type escapes.
    if (objectSchema.name() != schema().name()) throw db::Error("Artistas built with the schema of " + objectSchema.name());
}
