#include "model/MediaDetails.h"

#include "platform/db/Error.h"

const db::ObjectSchema& MediaDetails::schema() {
    static const db::ObjectSchema schema("MediaDetails", "id", {
        {"id", db::PropertyKind::Text, ""},
        {"sinopsis", db::PropertyKind::Text, ""},
        {"cover", db::PropertyKind::Text, ""},
        {"fecha", db::PropertyKind::Text, ""},
        {"duracion", db::PropertyKind::Text, ""},
        {"artistas", db::PropertyKind::List, "Artistas"},
        {"genero", db::PropertyKind::List, ""},
        {"imdb", db::PropertyKind::Text, ""},
        {"thetvdb", db::PropertyKind::Text, ""},
        {"temporadas", db::PropertyKind::List, "Temporada"},
        {"enlaces", db::PropertyKind::List, "Enlace"},
        {"isSerie", db::PropertyKind::Bool, ""},
        {"href", db::PropertyKind::Text, ""},
        {"themoviedb", db::PropertyKind::Text, ""},
    });
    return schema;
}

MediaDetails::MediaDetails() : db::Object(schema()) {}

MediaDetails::MediaDetails(const db::ValueMap& values) : db::Object(schema(), values) {}

MediaDetails::MediaDetails(db::Accessor accessor) : db::Object(schema(), std::move(accessor)) {}

MediaDetails::MediaDetails(const std::optional<db::ValueMap>& values, const db::ObjectSchema& objectSchema)
    : db::Object(schema(), values.value_or(db::ValueMap{})) {
    if (objectSchema.name() != schema().name()) throw db::Error("MediaDetails built with the schema of " + objectSchema.name());
}
