#pragma once

#include "model/Capitulo.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/json/Json.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One season of a series. Key: id (the title's id, "T" and the number).
class Temporada : public db::Object {
public:
    enum Field : std::size_t { Id, Nombre, Numero, Imagen, Capitulos };
    static const db::ObjectSchema& schema();

    Temporada();
    explicit Temporada(const db::ValueMap& values);
    explicit Temporada(db::Accessor accessor);
    Temporada(const std::optional<db::ValueMap>& values, const db::ObjectSchema& schema);

    std::string id() const { return textField(Id); }
    std::string nombre() const { return textField(Nombre); }
    std::int64_t numero() const { return integerField(Numero); }
    std::string imagen() const { return textField(Imagen); }
    db::List<Capitulo> capitulos() const { return listField<Capitulo>(Capitulos); }

    void setId(std::string value) { setField(Id, std::move(value)); }
    void setNombre(std::string value) { setField(Nombre, std::move(value)); }
    void setNumero(std::int64_t value) { setField(Numero, value); }
    void setImagen(std::string value) { setField(Imagen, std::move(value)); }

    // The season record with its episode records.
    nlohmann::json toDictionary() const;
    static std::shared_ptr<Temporada> initFromJSON(const Json& record);
    // A season with its number and display name ("Temporada N", or "Extra" for 0).
    static std::shared_ptr<Temporada> initFromScrape(std::int64_t numero);
};
