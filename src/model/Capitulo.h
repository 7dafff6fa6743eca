/*
 * Declares the episode record as a db::Object. Typed getters and setters index its stored
 * properties by position, and the links are an owned list of Enlace objects. Episodes are matched
 * by temporada and capitulo, both integers, as the TheTVDB enrichment does when it fills in the
 * name, image and synopsis.
 */
#pragma once

#include "model/Enlace.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/json/Json.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One episode. Key: id.
class Capitulo : public db::Object {
public:
    // The positions follow the order of Capitulo::schema() exactly. Inserting or reordering one
    // here without doing the same there would make every accessor read the wrong property.
    enum Field : std::size_t {
        Id, Temporada, CapituloNumero, Nombre, Image, Sinopsis, Fecha, Poster, Href, Enlaces, Visto, NumeroEnlaces
    };
    static const db::ObjectSchema& schema();

    Capitulo();
    explicit Capitulo(const db::ValueMap& values);
    explicit Capitulo(db::Accessor accessor);
    Capitulo(const std::optional<db::ValueMap>& values, const db::ObjectSchema& schema);

    std::string id() const { return textField(Id); }
    std::int64_t temporada() const { return integerField(Temporada); }
    std::int64_t capitulo() const { return integerField(CapituloNumero); }
    std::string nombre() const { return textField(Nombre); }
    std::string image() const { return textField(Image); }
    std::string sinopsis() const { return textField(Sinopsis); }
    std::string fecha() const { return textField(Fecha); }
    std::string poster() const { return textField(Poster); }
    std::string href() const { return textField(Href); }
    // A live database list: changes made through it change the stored episode.
    db::List<Enlace> enlaces() const { return listField<Enlace>(Enlaces); }
    bool visto() const { return boolField(Visto); }
    // A text, not an integer, so it holds whatever the links page showed.
    std::string numeroEnlaces() const { return textField(NumeroEnlaces); }

    void setId(std::string value) { setField(Id, std::move(value)); }
    void setTemporada(std::int64_t value) { setField(Temporada, value); }
    void setCapitulo(std::int64_t value) { setField(CapituloNumero, value); }
    void setNombre(std::string value) { setField(Nombre, std::move(value)); }
    void setImage(std::string value) { setField(Image, std::move(value)); }
    void setSinopsis(std::string value) { setField(Sinopsis, std::move(value)); }
    void setFecha(std::string value) { setField(Fecha, std::move(value)); }
    void setPoster(std::string value) { setField(Poster, std::move(value)); }
    void setHref(std::string value) { setField(Href, std::move(value)); }
    void setVisto(bool value) { setField(Visto, value); }
    void setNumeroEnlaces(std::string value) { setField(NumeroEnlaces, std::move(value)); }

    // The episode record with its link records, as the shared media API takes it: "visto" is
    // always false (the user's mark is the account's, never the API's).
    nlohmann::json toDictionary() const;
    // Keeps the seen mark of a stored episode with the same id over the record's "visto".
    static std::shared_ptr<Capitulo> initFromJSON(const Json& record);
    // Image and sinopsis are not among the parameters; for series, the TheTVDB enrichment is what
    // fills them.
    static std::shared_ptr<Capitulo> initFromScrape(const std::string& id, std::int64_t temporada,
                                                    std::int64_t capitulo, const std::string& nombre,
                                                    const std::string& fecha, const std::string& poster,
                                                    const std::string& href, const std::string& numeroEnlaces);
};
