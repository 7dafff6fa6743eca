/*
 * Defines the two-field stored shape of a playback position, keyed by clave, and the constructors
 * that bind an object to it. The last constructor rejects another type's schema with db::Error.
 */
#include "model/PosicionReproduccion.h"

#include "platform/db/Error.h"

const db::ObjectSchema& PosicionReproduccion::schema() {
    static const db::ObjectSchema schema("PosicionReproduccion", "clave", {
        {"clave", db::PropertyKind::Text, ""},
        {"segundos", db::PropertyKind::Integer, ""},
    });
    return schema;
}

PosicionReproduccion::PosicionReproduccion() : db::Object(schema()) {}

PosicionReproduccion::PosicionReproduccion(const db::ValueMap& values) : db::Object(schema(), values) {}

PosicionReproduccion::PosicionReproduccion(db::Accessor accessor) : db::Object(schema(), std::move(accessor)) {}

PosicionReproduccion::PosicionReproduccion(const std::optional<db::ValueMap>& values,
                                           const db::ObjectSchema& objectSchema)
    : db::Object(schema(), values.value_or(db::ValueMap{})) {
    if (objectSchema.name() != schema().name())
        throw db::Error("PosicionReproduccion built with the schema of " + objectSchema.name());
}
