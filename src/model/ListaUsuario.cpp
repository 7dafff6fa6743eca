/*
 * Defines the stored shape of a user list, keyed by clave, with the word, the series flag and a
 * list of Media. claveDe builds that key.
 */
#include "model/ListaUsuario.h"

#include "platform/db/Error.h"

const db::ObjectSchema& ListaUsuario::schema() {
    static const db::ObjectSchema schema("ListaUsuario", "clave", {
        {"clave", db::PropertyKind::Text, ""},
        {"palabra", db::PropertyKind::Text, ""},
        {"isSerie", db::PropertyKind::Bool, ""},
        {"titulos", db::PropertyKind::List, "Media"},
    });
    return schema;
}

ListaUsuario::ListaUsuario() : db::Object(schema()) {}

ListaUsuario::ListaUsuario(const db::ValueMap& values) : db::Object(schema(), values) {}

ListaUsuario::ListaUsuario(db::Accessor accessor) : db::Object(schema(), std::move(accessor)) {}

ListaUsuario::ListaUsuario(const std::optional<db::ValueMap>& values, const db::ObjectSchema& objectSchema)
    : db::Object(schema(), values.value_or(db::ValueMap{})) {
    if (objectSchema.name() != schema().name())
        throw db::Error("ListaUsuario built with the schema of " + objectSchema.name());
}

// The key joins the kind with the word: ("Seen", true) gives "Series/Seen", and ("Seen", false)
// gives "Pelis/Seen". Lists for series and for films with the same word therefore never collide.
std::string ListaUsuario::claveDe(const std::string& palabra, bool isSerie) {
    return std::string(isSerie ? "Series/" : "Pelis/") + palabra;
}
