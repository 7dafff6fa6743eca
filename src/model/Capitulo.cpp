/*
 * Defines the stored shape of an episode, keyed by id. It has integer season and episode numbers,
 * texts, a seen flag and a list of Enlace links. The constructors bind to that schema, and the
 * checked one refuses any schema of another name.
 */
#include "model/Capitulo.h"

#include "platform/db/Error.h"

const db::ObjectSchema& Capitulo::schema() {
    static const db::ObjectSchema schema("Capitulo", "id", {
        {"id", db::PropertyKind::Text, ""},
        {"temporada", db::PropertyKind::Integer, ""},
        {"capitulo", db::PropertyKind::Integer, ""},
        {"nombre", db::PropertyKind::Text, ""},
        {"image", db::PropertyKind::Text, ""},
        {"sinopsis", db::PropertyKind::Text, ""},
        {"fecha", db::PropertyKind::Text, ""},
        {"poster", db::PropertyKind::Text, ""},
        {"href", db::PropertyKind::Text, ""},
        {"enlaces", db::PropertyKind::List, "Enlace"},
        {"visto", db::PropertyKind::Bool, ""},
        {"numeroEnlaces", db::PropertyKind::Text, ""},
    });
    return schema;
}

Capitulo::Capitulo() : db::Object(schema()) {}

Capitulo::Capitulo(const db::ValueMap& values) : db::Object(schema(), values) {}

Capitulo::Capitulo(db::Accessor accessor) : db::Object(schema(), std::move(accessor)) {}

Capitulo::Capitulo(const std::optional<db::ValueMap>& values, const db::ObjectSchema& objectSchema)
    : db::Object(schema(), values.value_or(db::ValueMap{})) {
    // The check runs after the values are taken, so a mismatch throws before the object can be
    // used.
    if (objectSchema.name() != schema().name()) throw db::Error("Capitulo built with the schema of " + objectSchema.name());
}
