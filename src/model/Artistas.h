/*
 * Declares the cast-member record as a db::Object. Its getters and setters read and write stored
 * properties by their position in the schema. It can be built empty, from values, from a database
 * accessor, or from optional values with a schema check.
 */
#pragma once

#include "platform/db/ObjectDatabase.h"
#include "platform/json/Json.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

// One cast member of a title. Key: href.
class Artistas : public db::Object {
public:
    // These positions must stay in the same order as the properties in Artistas::schema(), because
    // every accessor indexes by them.
    enum Field : std::size_t { Nombre, Interpreta, Imagen, Href };
    static const db::ObjectSchema& schema();

    Artistas();
    explicit Artistas(const db::ValueMap& values);
    explicit Artistas(db::Accessor accessor);
    // An empty optional gives an object with default values; a schema of another name throws.
    Artistas(const std::optional<db::ValueMap>& values, const db::ObjectSchema& schema);

    std::string nombre() const { return textField(Nombre); }
    std::string interpreta() const { return textField(Interpreta); }
    std::string imagen() const { return textField(Imagen); }
    std::string href() const { return textField(Href); }

    void setNombre(std::string value) { setField(Nombre, std::move(value)); }
    void setInterpreta(std::string value) { setField(Interpreta, std::move(value)); }
    void setImagen(std::string value) { setField(Imagen, std::move(value)); }
    void setHref(std::string value) { setField(Href, std::move(value)); }

    // The cast record (built inside Media::toDictionary).
    nlohmann::json toDictionary() const;
    static std::shared_ptr<Artistas> initFromJSON(const Json& record);
    // Note the order: the photograph comes second here, the character third.
    static std::shared_ptr<Artistas> initFromScrape(const std::string& nombre, const std::string& imagen,
                                                    const std::string& interpreta, const std::string& href);
};
