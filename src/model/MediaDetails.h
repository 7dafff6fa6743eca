#pragma once

#include "model/Artistas.h"
#include "model/Enlace.h"
#include "model/Temporada.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/json/Json.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The details of one title. Key: id (the title's id, set by the caller).
class MediaDetails : public db::Object {
public:
    enum Field : std::size_t {
        Id, Sinopsis, Cover, Fecha, Duracion, Artistas_, Genero, Imdb, Thetvdb, Temporadas, Enlaces, IsSerie, Href,
        Themoviedb, Interpretaciones
    };
    static const db::ObjectSchema& schema();

    MediaDetails();
    explicit MediaDetails(const db::ValueMap& values);
    explicit MediaDetails(db::Accessor accessor);
    MediaDetails(const std::optional<db::ValueMap>& values, const db::ObjectSchema& schema);

    std::string id() const { return textField(Id); }
    std::string sinopsis() const { return textField(Sinopsis); }
    std::string cover() const { return textField(Cover); }
    std::string fecha() const { return textField(Fecha); }
    std::string duracion() const { return textField(Duracion); }
    db::List<Artistas> artistas() const { return listField<Artistas>(Artistas_); }
    db::List<std::string> genero() const { return listField<std::string>(Genero); }
    std::string imdb() const { return textField(Imdb); }
    std::string thetvdb() const { return textField(Thetvdb); }
    db::List<Temporada> temporadas() const { return listField<Temporada>(Temporadas); }
    db::List<Enlace> enlaces() const { return listField<Enlace>(Enlaces); }
    bool isSerie() const { return boolField(IsSerie); }
    std::string href() const { return textField(Href); }
    std::string themoviedb() const { return textField(Themoviedb); }
    // The character each cast member plays in this title, in cast order. A person listed on
    // two titles is one stored Artistas, whose own `interpreta` is the one of the title stored
    // last; the title keeps its own here. Not part of the media API's record.
    db::List<std::string> interpretaciones() const { return listField<std::string>(Interpretaciones); }

    void setId(std::string value) { setField(Id, std::move(value)); }
    void setSinopsis(std::string value) { setField(Sinopsis, std::move(value)); }
    void setCover(std::string value) { setField(Cover, std::move(value)); }
    void setFecha(std::string value) { setField(Fecha, std::move(value)); }
    void setDuracion(std::string value) { setField(Duracion, std::move(value)); }
    void setImdb(std::string value) { setField(Imdb, std::move(value)); }
    void setThetvdb(std::string value) { setField(Thetvdb, std::move(value)); }
    void setIsSerie(bool value) { setField(IsSerie, value); }
    void setHref(std::string value) { setField(Href, std::move(value)); }
    void setThemoviedb(std::string value) { setField(Themoviedb, std::move(value)); }

    // Replaces the cast with `cast`, in order, keeping the character each member plays now as
    // this title's.
    void setCast(const std::vector<std::shared_ptr<Artistas>>& cast) const;
    // The character cast member `index` plays in this title; a title stored before the
    // characters were kept per title shows the member's own until its details are loaded again.
    std::string interpretaDe(std::size_t index) const;

    static std::shared_ptr<MediaDetails> initFromJSON(const Json& record);
    static std::shared_ptr<MediaDetails> initFromScrape(const std::string& sinopsis, const std::string& cover,
                                                        const std::string& fecha, const std::string& duracion,
                                                        const std::string& imdb, const std::string& thetvdb,
                                                        const std::string& themoviedb, bool isSerie,
                                                        const std::string& href);
};
