/*
 * Defines the stored shape of a link: nine text properties keyed by href. The constructors all
 * bind to that schema.
 */
#include "model/Enlace.h"

#include "platform/db/Error.h"

const db::ObjectSchema& Enlace::schema() {
    static const db::ObjectSchema schema("Enlace", "href", {
        {"host", db::PropertyKind::Text, ""},
        {"uploader", db::PropertyKind::Text, ""},
        {"calidad", db::PropertyKind::Text, ""},
        {"sonido", db::PropertyKind::Text, ""},
        {"idioma", db::PropertyKind::Text, ""},
        {"subtitulos", db::PropertyKind::Text, ""},
        {"href", db::PropertyKind::Text, ""},
        {"finalLink", db::PropertyKind::Text, ""},
        {"hostLink", db::PropertyKind::Text, ""},
    });
    return schema;
}

Enlace::Enlace() : db::Object(schema()) {}

Enlace::Enlace(const db::ValueMap& values) : db::Object(schema(), values) {}

Enlace::Enlace(db::Accessor accessor) : db::Object(schema(), std::move(accessor)) {}

Enlace::Enlace(const std::optional<db::ValueMap>& values, const db::ObjectSchema& objectSchema)
    : db::Object(schema(), values.value_or(db::ValueMap{})) {
    // Building from the schema of any other type throws db::Error instead of mixing properties.
    if (objectSchema.name() != schema().name()) throw db::Error("Enlace built with the schema of " + objectSchema.name());
}
