/*
 * Defines the stored shape of a title's details and the constructors that bind an object to it,
 * and keeps the cast in two parallel lists. setCast fills artistas and interpretaciones together,
 * so index i of interpretaciones is the character of cast member i. interpretaDe reads a character
 * from interpretaciones and falls back to the person record when that list is too short.
 */
#include "model/MediaDetails.h"

#include "platform/db/Error.h"

const db::ObjectSchema& MediaDetails::schema() {
    // The Field enum in the header names these properties by position, so both must keep the same
    // order. The third value names the element type of an object list and is empty for lists of
    // text.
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
        {"interpretaciones", db::PropertyKind::List, ""},
    });
    return schema;
}

MediaDetails::MediaDetails() : db::Object(schema()) {}

MediaDetails::MediaDetails(const db::ValueMap& values) : db::Object(schema(), values) {}

MediaDetails::MediaDetails(db::Accessor accessor) : db::Object(schema(), std::move(accessor)) {}

MediaDetails::MediaDetails(const std::optional<db::ValueMap>& values, const db::ObjectSchema& objectSchema)
    : db::Object(schema(), values.value_or(db::ValueMap{})) {
    // The values are applied before this check, so a wrong schema throws db::Error only after the
    // object has been built.
    if (objectSchema.name() != schema().name()) throw db::Error("MediaDetails built with the schema of " + objectSchema.name());
}

void MediaDetails::setCast(const std::vector<std::shared_ptr<Artistas>>& cast) const {
    // Both lists are emptied before either is filled, which keeps them the same length.
    artistas().removeAll();
    interpretaciones().removeAll();
    std::vector<std::string> characters;
    characters.reserve(cast.size());
    // The characters are copied out now, because a person's own interpreta can later be
    // overwritten when another title stores the same person.
    for (const auto& member : cast) characters.push_back(member->interpreta());
    artistas().append(cast);
    interpretaciones().append(characters);
}

std::string MediaDetails::interpretaDe(std::size_t index) const {
    const auto characters = interpretaciones().toVector();
    // Example: three cast members and two characters, as in a title stored before characters were
    // kept per title. Index 1 gives characters[1], index 2 gives member 2's own interpreta, and
    // index 5 gives an empty string.
    if (index < characters.size()) return characters[index];
    const auto cast = artistas();
    return index < cast.size() ? cast.at(index)->interpreta() : std::string();
}
