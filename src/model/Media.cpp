/*
 * Defines the stored shape of a title, keyed by id. It has text fields, a series flag, an integer
 * catalogue page and a link to one MediaDetails object. The constructors bind to it, and the
 * checked one refuses other schemas.
 */
#include "model/Media.h"

#include "platform/db/Error.h"

const db::ObjectSchema& Media::schema() {
    static const db::ObjectSchema schema("Media", "id", {
        {"id", db::PropertyKind::Text, ""},
        {"title", db::PropertyKind::Text, ""},
        {"year", db::PropertyKind::Text, ""},
        {"poster", db::PropertyKind::Text, ""},
        {"rating", db::PropertyKind::Text, ""},
        {"href", db::PropertyKind::Text, ""},
        {"status", db::PropertyKind::Text, ""},
        {"isSerie", db::PropertyKind::Bool, ""},
        {"catalogPage", db::PropertyKind::Integer, ""},
        {"mediaDetails", db::PropertyKind::Object, "MediaDetails"},
    });
    return schema;
}

Media::Media() : db::Object(schema()) {}

Media::Media(const db::ValueMap& values) : db::Object(schema(), values) {}

Media::Media(db::Accessor accessor) : db::Object(schema(), std::move(accessor)) {}

Media::Media(const std::optional<db::ValueMap>& values, const db::ObjectSchema& objectSchema)
    : db::Object(schema(), values.value_or(db::ValueMap{})) {
    if (objectSchema.name() != schema().name()) throw db::Error("Media built with the schema of " + objectSchema.name());
}
