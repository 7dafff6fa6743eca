/*
 * Declares the link record as a db::Object whose nine text properties are read and written by
 * schema position. It can be built empty, from values, from an accessor, or from optional values
 * with a schema check. The scrape and JSON builders return shared pointers.
 */
#pragma once

#include "platform/db/ObjectDatabase.h"
#include "platform/json/Json.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

// One link of a film or an episode to a page on a video host. Key: href.
class Enlace : public db::Object {
public:
    // The positions must match the property order in Enlace::schema(); href is the key.
    enum Field : std::size_t { Host, Uploader, Calidad, Sonido, Idioma, Subtitulos, Href, FinalLink, HostLink };
    static const db::ObjectSchema& schema();

    Enlace();
    explicit Enlace(const db::ValueMap& values);
    explicit Enlace(db::Accessor accessor);
    // An empty optional gives an all-default link; a schema of another name throws.
    Enlace(const std::optional<db::ValueMap>& values, const db::ObjectSchema& schema);

    std::string host() const { return textField(Host); }
    std::string uploader() const { return textField(Uploader); }
    std::string calidad() const { return textField(Calidad); }
    std::string sonido() const { return textField(Sonido); }
    std::string idioma() const { return textField(Idioma); }
    std::string subtitulos() const { return textField(Subtitulos); }
    std::string href() const { return textField(Href); }
    std::string finalLink() const { return textField(FinalLink); }
    std::string hostLink() const { return textField(HostLink); }

    void setHost(std::string value) { setField(Host, std::move(value)); }
    void setUploader(std::string value) { setField(Uploader, std::move(value)); }
    void setCalidad(std::string value) { setField(Calidad, std::move(value)); }
    void setSonido(std::string value) { setField(Sonido, std::move(value)); }
    void setIdioma(std::string value) { setField(Idioma, std::move(value)); }
    void setSubtitulos(std::string value) { setField(Subtitulos, std::move(value)); }
    void setHref(std::string value) { setField(Href, std::move(value)); }
    // initFromScrape takes neither finalLink nor hostLink, so these setters are how the two get
    // values after a scrape.
    void setFinalLink(std::string value) { setField(FinalLink, std::move(value)); }
    void setHostLink(std::string value) { setField(HostLink, std::move(value)); }

    // The media-API link record: the nine fields as texts.
    nlohmann::json toDictionary() const;
    static std::shared_ptr<Enlace> initFromJSON(const Json& record);
    // From the texts of a links-page row; every text but href is trimmed.
    static std::shared_ptr<Enlace> initFromScrape(const std::string& host, const std::string& uploader,
                                                  const std::string& calidad, const std::string& sonido,
                                                  const std::string& idioma, const std::string& subtitulos,
                                                  const std::string& href);
};
