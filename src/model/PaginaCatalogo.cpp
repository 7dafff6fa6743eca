/*
 * Defines the stored shape of one catalogue page and the constructors that bind an object to it.
 * claveDe builds the page key from the section key and the page number.
 */
#include "model/PaginaCatalogo.h"

#include "platform/db/Error.h"

const db::ObjectSchema& PaginaCatalogo::schema() {
    static const db::ObjectSchema schema("PaginaCatalogo", "clave", {
        {"clave", db::PropertyKind::Text, ""},
        {"catalogo", db::PropertyKind::Text, ""},
        {"isSerie", db::PropertyKind::Bool, ""},
        {"pagina", db::PropertyKind::Integer, ""},
        {"titulos", db::PropertyKind::List, "Media"},
    });
    return schema;
}

PaginaCatalogo::PaginaCatalogo() : db::Object(schema()) {}

PaginaCatalogo::PaginaCatalogo(const db::ValueMap& values) : db::Object(schema(), values) {}

PaginaCatalogo::PaginaCatalogo(db::Accessor accessor) : db::Object(schema(), std::move(accessor)) {}

PaginaCatalogo::PaginaCatalogo(const std::optional<db::ValueMap>& values, const db::ObjectSchema& objectSchema)
    : db::Object(schema(), values.value_or(db::ValueMap{})) {
    // Like the other model types, this throws after the object is built from the values.
    if (objectSchema.name() != schema().name())
        throw db::Error("PaginaCatalogo built with the schema of " + objectSchema.name());
}

std::string PaginaCatalogo::claveDe(const std::string& catalogo, std::int64_t pagina) {
    // Example: catalogo "X" and pagina 3 give "X/3", and pagina -1 gives "X/-1". Each
    // section-and-page pair has one key, so storing that page again uses the same key.
    return catalogo + "/" + std::to_string(pagina);
}
