#pragma once

#include "platform/db/ObjectDatabase.h"

#include <cstdint>
#include <optional>
#include <string>

// Where the account signed in left a film or an episode: whole seconds from the start. Key:
// clave ("capitulo:" or "media:" and the id). The account's own record, read by no other: it
// is forgotten with the account's marks (site::Account) and never kept in the shared titles
// and episodes.
class PosicionReproduccion : public db::Object {
public:
    enum Field : std::size_t { Clave, Segundos };
    static const db::ObjectSchema& schema();

    PosicionReproduccion();
    explicit PosicionReproduccion(const db::ValueMap& values);
    explicit PosicionReproduccion(db::Accessor accessor);
    PosicionReproduccion(const std::optional<db::ValueMap>& values, const db::ObjectSchema& schema);

    std::string clave() const { return textField(Clave); }
    std::int64_t segundos() const { return integerField(Segundos); }

    void setClave(std::string value) { setField(Clave, std::move(value)); }
    void setSegundos(std::int64_t value) { setField(Segundos, value); }
};
