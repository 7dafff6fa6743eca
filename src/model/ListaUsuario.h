#pragma once

#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"

#include <memory>
#include <optional>
#include <string>

// One of the user's lists as the site last served it, with the marks made since: the list
// word ("Pending", "Following", "Favorites", "Seen"), whether it lists series, and its titles
// in the site's order (a title marked later at the end). Key: clave ("Series/" or "Pelis/"
// and the word).
//
// A title's place in a user list is kept here and nowhere else, so a title can be in a list,
// on catalogue pages and in search results at once.
class ListaUsuario : public db::Object {
public:
    enum Field : std::size_t { Clave, Palabra, IsSerie, Titulos };
    static const db::ObjectSchema& schema();

    ListaUsuario();
    explicit ListaUsuario(const db::ValueMap& values);
    explicit ListaUsuario(db::Accessor accessor);
    ListaUsuario(const std::optional<db::ValueMap>& values, const db::ObjectSchema& schema);

    static std::string claveDe(const std::string& palabra, bool isSerie);

    std::string clave() const { return textField(Clave); }
    std::string palabra() const { return textField(Palabra); }
    bool isSerie() const { return boolField(IsSerie); }
    db::List<Media> titulos() const { return listField<Media>(Titulos); }

    void setClave(std::string value) { setField(Clave, std::move(value)); }
    void setPalabra(std::string value) { setField(Palabra, std::move(value)); }
    void setIsSerie(bool value) { setField(IsSerie, value); }
};
