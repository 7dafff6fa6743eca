#pragma once

#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One page of a catalogue section as the site last served it: the section's catalogue key
// ("Catalogo" + type + section), whether it lists series, the page number and its titles in
// the site's order. Key: clave (the catalogue key, "/" and the page number).
//
// A title's place on a page is kept here and nowhere else, so a title can be on several
// pages, in the user's lists and in search results at once.
class PaginaCatalogo : public db::Object {
public:
    enum Field : std::size_t { Clave, Catalogo, IsSerie, Pagina, Titulos };
    static const db::ObjectSchema& schema();

    PaginaCatalogo();
    explicit PaginaCatalogo(const db::ValueMap& values);
    explicit PaginaCatalogo(db::Accessor accessor);
    PaginaCatalogo(const std::optional<db::ValueMap>& values, const db::ObjectSchema& schema);

    static std::string claveDe(const std::string& catalogo, std::int64_t pagina);

    std::string clave() const { return textField(Clave); }
    std::string catalogo() const { return textField(Catalogo); }
    bool isSerie() const { return boolField(IsSerie); }
    std::int64_t pagina() const { return integerField(Pagina); }
    db::List<Media> titulos() const { return listField<Media>(Titulos); }

    void setClave(std::string value) { setField(Clave, std::move(value)); }
    void setCatalogo(std::string value) { setField(Catalogo, std::move(value)); }
    void setIsSerie(bool value) { setField(IsSerie, value); }
    void setPagina(std::int64_t value) { setField(Pagina, value); }
};
