/*
 * Declares the Temporada schema once, with a text key plus name, number, image and a list of
 * Capitulo, and builds objects on it. Construction can start empty, from values, or bound to an
 * accessor. It can also come from optional values checked against another schema's name.
 */
#include "model/Temporada.h"

#include "platform/db/Error.h"

const db::ObjectSchema& Temporada::schema() {
    static const db::ObjectSchema schema("Temporada", "id", {
        {"id", db::PropertyKind::Text, ""},
        {"nombre", db::PropertyKind::Text, ""},
        {"numero", db::PropertyKind::Integer, ""},
        {"imagen", db::PropertyKind::Text, ""},
        {"capitulos", db::PropertyKind::List, "Capitulo"},
    });
    return schema;
}

Temporada::Temporada() : db::Object(schema()) {}

Temporada::Temporada(const db::ValueMap& values) : db::Object(schema(), values) {}

Temporada::Temporada(db::Accessor accessor) : db::Object(schema(), std::move(accessor)) {}

// A nullopt map builds an empty season. A schema with a name other than Temporada's throws
// db::Error once the base object is already built.
Temporada::Temporada(const std::optional<db::ValueMap>& values, const db::ObjectSchema& objectSchema)
    : db::Object(schema(), values.value_or(db::ValueMap{})) {
    if (objectSchema.name() != schema().name()) throw db::Error("Temporada built with the schema of " + objectSchema.name());
}
