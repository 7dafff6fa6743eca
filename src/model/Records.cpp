// The media API's JSON records of the model: writers (toDictionary) and readers
// (initFromJSON). Keys are the field names; writers never write null; readers give a
// missing or mistyped value the field's default and never fail. Over an object stored under
// the same key, a title's record keeps every stored value it leaves empty or out; a details,
// season, episode or link record only fills what is stored empty, never drops a stored
// season, episode or listed link, and never brings a seen mark. Seasons and episodes come out
// in their numbers' order. Records without their key (and array entries that are not records)
// are skipped.
#include "model/Artistas.h"
#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"

#include <algorithm>
#include <charconv>

namespace {

std::string text(const Json& record, const char* key) { return record[key].stringValue(); }
std::int64_t integer(const Json& record, const char* key) { return record[key].integerValue(); }
bool flag(const Json& record, const char* key) { return record[key].boolValue(); }

// The API answers the year as a number, but it is sent as text and may come back so. Empty
// when the record gives no year.
std::string yearText(const Json& value) {
    if (auto number = value.integer()) return std::to_string(*number);
    if (auto textValue = value.string()) {
        std::int64_t number = 0;
        const char* begin = textValue->data();
        const char* end = begin + textValue->size();
        auto [ptr, ec] = std::from_chars(begin, end, number);
        if (ec == std::errc() && ptr == end && begin != end) return std::to_string(number);
    }
    return "";
}

template <class T> nlohmann::json records(const db::List<T>& list) {
    auto out = nlohmann::json::array();
    for (const auto& item : list) out.push_back(item->toDictionary());
    return out;
}

// An open handle of the default database on this thread, or null.
std::shared_ptr<db::Database> defaultHandle() { return db::Database::open(); }

// The stored object with that key, or null (no key, no handle, nothing readable).
template <class T> std::shared_ptr<T> storedWithKey(const std::string& key) {
    if (key.empty()) return nullptr;
    try {
        if (auto database = defaultHandle()) return database->object<T>(key);
    } catch (const std::exception&) {
        // Nothing readable: the record's values stand alone.
    }
    return nullptr;
}

// A record's empty or missing value never blanks what is stored under the same key: an empty
// text takes the stored text, and a number or flag the record leaves out (or gives in another
// kind) takes the stored one. What the record does give wins. Used for the catalogue entry
// (`Media`) and for a person (`Artistas`, shared by the titles they appear in).
void keepStoredScalars(db::Object& built, const db::Object& stored, const Json& record) {
    const auto& schema = built.objectSchema();
    for (std::size_t index = 0; index < schema.properties().size(); ++index) {
        const auto& property = schema.property(index);
        if (!property.isScalar() || index == schema.primaryKeyIndex()) continue;
        auto storedValue = stored.value(property.name);
        if (property.kind == db::PropertyKind::Text) {
            if (std::get<std::string>(built.value(property.name)).empty() &&
                !std::get<std::string>(storedValue).empty())
                built.setValue(property.name, storedValue);
            continue;
        }
        const Json given = record[property.name];
        const bool usable = property.kind == db::PropertyKind::Integer ? given.integer().has_value()
                                                                        : given.boolean().has_value();
        if (!usable) built.setValue(property.name, storedValue);
    }
}

// The details, seasons, episodes and links a title page stored are fresher than the API's
// copy, which is only written when some device posts it: over a stored object the record
// only fills what is still empty (an empty text, a zero number); a stored flag stays.
void fillStoredScalars(db::Object& built, const db::Object& stored) {
    const auto& schema = built.objectSchema();
    for (std::size_t index = 0; index < schema.properties().size(); ++index) {
        const auto& property = schema.property(index);
        if (!property.isScalar() || index == schema.primaryKeyIndex()) continue;
        auto storedValue = stored.value(property.name);
        bool storedEmpty = false;
        if (property.kind == db::PropertyKind::Text) storedEmpty = std::get<std::string>(storedValue).empty();
        else if (property.kind == db::PropertyKind::Integer) storedEmpty = std::get<std::int64_t>(storedValue) == 0;
        if (!storedEmpty) built.setValue(property.name, storedValue);
    }
}

// A stored list that is not empty stays as it is (a links page or title page listed it);
// an empty one takes the record's.
template <class T> void keepStoredList(const db::List<T>& built, const db::List<T>& stored) {
    if (stored.isEmpty()) return;
    built.removeAll();
    built.append(stored.toVector());
}

// The stored entries (each replaced by the record's object of the same key, which already
// holds the stored values) followed by the record's new ones, ordered by `number` (stable, so
// entries of one number keep their order). Nothing stored is dropped.
template <class T, class Number>
void mergeByKey(const db::List<T>& built, const std::vector<std::shared_ptr<T>>& stored, Number number) {
    std::vector<std::shared_ptr<T>> fromRecord = built.toVector();
    std::vector<std::shared_ptr<T>> merged;
    for (const auto& kept : stored) {
        auto same = std::find_if(fromRecord.begin(), fromRecord.end(),
                                 [&](const auto& item) { return item->id() == kept->id(); });
        merged.push_back(same != fromRecord.end() ? *same : kept);
    }
    for (const auto& item : fromRecord) {
        const bool listed = std::any_of(merged.begin(), merged.end(),
                                        [&](const auto& entry) { return entry->id() == item->id(); });
        if (!listed) merged.push_back(item);
    }
    std::stable_sort(merged.begin(), merged.end(),
                     [&](const auto& a, const auto& b) { return number(*a) < number(*b); });
    built.removeAll();
    built.append(merged);
}

// One object per element of the array under `key`, in array order. An element that is not a
// record, or a record without its key (`keyName`), is skipped: every such record would be
// stored under the one empty key, shared by everything that lacks one.
template <class T>
void readList(const Json& record, const char* key, const char* keyName, const db::List<T>& list) {
    for (const auto& element : record[key].arrayValue()) {
        if (!element.raw().is_object() || element[keyName].stringValue().empty()) continue;
        list.append(T::initFromJSON(element));
    }
}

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
    if (auto stored = storedWithKey<Enlace>(enlace->href())) fillStoredScalars(*enlace, *stored);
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
    // A person is shared by every title they appear in, and the character is the title's own:
    // what the record gives wins.
    if (auto stored = storedWithKey<Artistas>(artista->href())) keepStoredScalars(*artista, *stored, record);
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
            // The API is one store shared by every user: the user's seen mark stays on the device.
            {"visto", false},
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
    // The API is shared by every user: its "visto" is somebody's, never this user's. An episode
    // first known through it starts unseen; a stored one keeps the user's mark.
    episode->setVisto(false);
    readList(record, "enlaces", "href", episode->enlaces());
    episode->setNumeroEnlaces(text(record, "numeroEnlaces"));
    if (auto stored = storedWithKey<Capitulo>(episode->id())) {
        fillStoredScalars(*episode, *stored);
        keepStoredList(episode->enlaces(), stored->enlaces());
        episode->setVisto(stored->visto());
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
    readList(record, "capitulos", "id", temporada->capitulos());
    auto stored = storedWithKey<Temporada>(temporada->id());
    if (stored) fillStoredScalars(*temporada, *stored);
    // Every stored episode stays, the record's new ones join, all in their numbers' order.
    mergeByKey(temporada->capitulos(), stored ? stored->capitulos().toVector() : std::vector<std::shared_ptr<Capitulo>>{},
               [](const Capitulo& episode) { return episode.capitulo(); });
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
    readList(record, "artistas", "href", details->artistas());
    details->setCast(details->artistas().toVector());
    details->setImdb(text(record, "imdb"));
    details->setThetvdb(text(record, "thetvdb"));
    details->setThemoviedb(text(record, "themoviedb"));
    readList(record, "enlaces", "href", details->enlaces());
    readList(record, "temporadas", "id", details->temporadas());
    auto stored = storedWithKey<MediaDetails>(details->id());
    if (stored) {
        fillStoredScalars(*details, *stored);
        keepStoredList(details->genero(), stored->genero());
        if (!stored->artistas().isEmpty()) {
            details->artistas().removeAll();
            details->interpretaciones().removeAll();
            details->artistas().append(stored->artistas().toVector());
            details->interpretaciones().append(stored->interpretaciones().toVector());
        }
        keepStoredList(details->enlaces(), stored->enlaces());
    }
    // Every stored season stays, the record's new ones join, all in their numbers' order.
    mergeByKey(details->temporadas(), stored ? stored->temporadas().toVector() : std::vector<std::shared_ptr<Temporada>>{},
               [](const Temporada& season) { return season.numero(); });
    return details;
}

nlohmann::json Media::toDictionary() const {
    auto details = mediaDetails();
    if (!details) return nlohmann::json::object();
    nlohmann::json record = {{"id", id()},         {"title", title()},   {"year", year()},
                             {"poster", poster()}, {"rating", rating()}, {"href", href()},
                             // The API is shared by every user: the title's list word (the user's
                             // list) stays on the device, and so do its episodes' seen marks.
                             {"status", std::string()}, {"isSerie", isSerie()}, {"catalogPage", catalogPage()}};
    auto links = records(details->enlaces());
    auto seasons = records(details->temporadas());
    // Each cast record carries the character played in this title.
    auto cast = records(details->artistas());
    for (std::size_t index = 0; index < cast.size(); ++index) cast[index]["interpreta"] = details->interpretaDe(index);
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
    media->setYear(yearText(record["year"]));  // "" when the record has no usable year
    media->setPoster(text(record, "poster"));
    media->setRating(text(record, "rating"));
    media->setHref(text(record, "href"));
    media->setIsSerie(flag(record, "isSerie"));
    media->setCatalogPage(integer(record, "catalogPage"));
    // Details only from a details record with its key: a title without them gets none here.
    const Json details = record["mediaDetails"];
    if (details.raw().is_object() && !details["id"].stringValue().empty())
        media->setMediaDetails(MediaDetails::initFromJSON(details));
    if (auto stored = storedWithKey<Media>(media->id())) {
        // The list or catalogue section a title is filed under is the device's own (the record
        // carries no catalogue page and its status is not read): a stored title keeps them, and
        // whatever else the record leaves empty.
        media->setStatus(stored->status());
        keepStoredScalars(*media, *stored, record);
        media->setCatalogPage(stored->catalogPage());
        if (!media->mediaDetails()) media->setMediaDetails(stored->mediaDetails());
    }
    if (media->year().empty()) media->setYear("0");
    return media;
}
