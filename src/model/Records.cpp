// The media API's JSON records of the model: writers (toDictionary) and readers
// (initFromJSON). Keys are the field names; writers never write null; readers give a
// missing or mistyped value the field's default and never fail.
#include "model/Artistas.h"
#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"

#include <charconv>

namespace {

std::string text(const Json& record, const char* key) { return record[key].stringValue(); }
std::int64_t integer(const Json& record, const char* key) { return record[key].integerValue(); }
bool flag(const Json& record, const char* key) { return record[key].boolValue(); }

// The API answers the year as a number, but it is sent as text and may come back so.
std::string yearText(const Json& value) {
    if (auto number = value.integer()) return std::to_string(*number);
    if (auto textValue = value.string()) {
        std::int64_t number = 0;
        const char* begin = textValue->data();
        const char* end = begin + textValue->size();
        auto [ptr, ec] = std::from_chars(begin, end, number);
        if (ec == std::errc() && ptr == end && begin != end) return std::to_string(number);
    }
    return "0";
}

template <class T> nlohmann::json records(const db::List<T>& list) {
    auto out = nlohmann::json::array();
    for (const auto& item : list) out.push_back(item->toDictionary());
    return out;
}

template <class T> void readList(const Json& record, const char* key, const db::List<T>& list) {
    for (const auto& element : record[key].arrayValue()) list.append(T::initFromJSON(element));
}

// An open handle of the default database on this thread, or null.
std::shared_ptr<db::Database> defaultHandle() { return db::Database::open(); }

}  // namespace

nlohmann::json Enlace::toDictionary() const {
    return {{"host", host()},         {"uploader", uploader()},     {"calidad", calidad()},
            {"sonido", sonido()},     {"idioma", idioma()},         {"subtitulos", subtitulos()},
            {"href", href()},         {"finalLink", finalLink()},   {"hostLink", hostLink()}};
}

std::shared_ptr<Enlace> Enlace::initFromJSON(const Json& record) {
    auto enlace = std::make_shared<Enlace>();
    enlace->setHost(text(record, "host"));
    enlace->setUploader(text(record, "uploader"));
    enlace->setCalidad(text(record, "calidad"));
    enlace->setSonido(text(record, "sonido"));
    enlace->setIdioma(text(record, "idioma"));
    enlace->setSubtitulos(text(record, "subtitulos"));
    enlace->setHref(text(record, "href"));
    enlace->setFinalLink(text(record, "finalLink"));
    enlace->setHostLink(text(record, "hostLink"));
    return enlace;
}

nlohmann::json Artistas::toDictionary() const {
    return {{"nombre", nombre()}, {"interpreta", interpreta()}, {"imagen", imagen()}, {"href", href()}};
}

std::shared_ptr<Artistas> Artistas::initFromJSON(const Json& record) {
    auto artista = std::make_shared<Artistas>();
    artista->setNombre(text(record, "nombre"));
    artista->setInterpreta(text(record, "interpreta"));
    artista->setImagen(text(record, "imagen"));
    artista->setHref(text(record, "href"));
    return artista;
}

nlohmann::json Capitulo::toDictionary() const {
    auto links = records(enlaces());
    return {{"id", id()},
            {"temporada", temporada()},
            {"capitulo", capitulo()},
            {"nombre", nombre()},
            {"image", image()},
            {"sinopsis", sinopsis()},
            {"fecha", fecha()},
            {"poster", poster()},
            {"href", href()},
            {"visto", visto()},
            {"enlaces", std::move(links)},
            {"numeroEnlaces", numeroEnlaces()}};
}

std::shared_ptr<Capitulo> Capitulo::initFromJSON(const Json& record) {
    auto episode = std::make_shared<Capitulo>();
    episode->setId(text(record, "id"));
    episode->setTemporada(integer(record, "temporada"));
    episode->setCapitulo(integer(record, "capitulo"));
    episode->setNombre(text(record, "nombre"));
    episode->setImage(text(record, "image"));
    episode->setSinopsis(text(record, "sinopsis"));
    episode->setFecha(text(record, "fecha"));
    episode->setPoster(text(record, "poster"));
    episode->setHref(text(record, "href"));
    episode->setVisto(flag(record, "visto"));
    readList(record, "enlaces", episode->enlaces());
    episode->setNumeroEnlaces(text(record, "numeroEnlaces"));
    // The seen mark is the user's, kept on the device: a stored episode's mark wins.
    try {
        if (auto database = defaultHandle()) {
            if (auto stored = database->objects<Capitulo>().filter("id == %@", episode->id()).first())
                episode->setVisto(stored->visto());
        }
    } catch (const std::exception&) {
        // No readable stored episode: the record's mark stays.
    }
    return episode;
}

nlohmann::json Temporada::toDictionary() const {
    auto episodes = records(capitulos());
    return {{"id", id()},
            {"nombre", nombre()},
            {"numero", numero()},
            {"imagen", imagen()},
            {"capitulos", std::move(episodes)}};
}

std::shared_ptr<Temporada> Temporada::initFromJSON(const Json& record) {
    auto temporada = std::make_shared<Temporada>();
    temporada->setId(text(record, "id"));
    temporada->setNombre(text(record, "nombre"));
    temporada->setNumero(integer(record, "numero"));
    temporada->setImagen(text(record, "imagen"));
    readList(record, "capitulos", temporada->capitulos());
    return temporada;
}

std::shared_ptr<MediaDetails> MediaDetails::initFromJSON(const Json& record) {
    auto details = std::make_shared<MediaDetails>();
    details->setId(text(record, "id"));
    details->setSinopsis(text(record, "sinopsis"));
    details->setCover(text(record, "cover"));
    details->setFecha(text(record, "fecha"));
    details->setDuracion(text(record, "duracion"));
    details->setIsSerie(flag(record, "isSerie"));
    details->setHref(text(record, "href"));
    for (const auto& genre : record["genero"].arrayValue()) details->genero().append(genre.stringValue());
    readList(record, "artistas", details->artistas());
    details->setImdb(text(record, "imdb"));
    details->setThetvdb(text(record, "thetvdb"));
    details->setThemoviedb(text(record, "themoviedb"));
    readList(record, "enlaces", details->enlaces());
    readList(record, "temporadas", details->temporadas());
    return details;
}

nlohmann::json Media::toDictionary() const {
    auto details = mediaDetails();
    if (!details) return nlohmann::json::object();
    nlohmann::json record = {{"id", id()},         {"title", title()},   {"year", year()},
                             {"poster", poster()}, {"rating", rating()}, {"href", href()},
                             {"status", status()}, {"isSerie", isSerie()}, {"catalogPage", catalogPage()}};
    auto links = records(details->enlaces());
    auto seasons = records(details->temporadas());
    auto cast = records(details->artistas());
    auto genres = nlohmann::json::array();
    for (const auto& genre : details->genero().toVector()) genres.push_back(genre);
    record["mediaDetails"] = {{"id", details->id()},
                              {"sinopsis", details->sinopsis()},
                              {"cover", details->cover()},
                              {"fecha", details->fecha()},
                              {"duracion", details->duracion()},
                              {"isSerie", details->isSerie()},
                              {"href", details->href()},
                              {"genero", std::move(genres)},
                              {"artistas", std::move(cast)},
                              {"imdb", details->imdb()},
                              {"thetvdb", details->thetvdb()},
                              {"themoviedb", details->themoviedb()},
                              {"enlaces", std::move(links)},
                              {"temporadas", std::move(seasons)}};
    return record;
}

std::shared_ptr<Media> Media::initFromJSON(const Json& record) {
    auto media = std::make_shared<Media>();
    media->setId(text(record, "id"));
    media->setTitle(text(record, "title"));
    media->setYear(yearText(record["year"]));
    media->setPoster(text(record, "poster"));
    media->setRating(text(record, "rating"));
    media->setHref(text(record, "href"));
    media->setIsSerie(flag(record, "isSerie"));
    media->setCatalogPage(integer(record, "catalogPage"));
    media->setMediaDetails(MediaDetails::initFromJSON(record["mediaDetails"]));
    // The list or catalogue section a title is filed under is the device's own: a title
    // read back from the API over a stored one keeps it.
    try {
        if (auto database = defaultHandle()) {
            if (auto stored = database->object<Media>(media->id())) {
                media->setStatus(stored->status());
                media->setCatalogPage(stored->catalogPage());
            }
        }
    } catch (const std::exception&) {
        // No readable stored title: the new one starts with the defaults.
    }
    return media;
}
