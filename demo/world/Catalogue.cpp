/*
 * Builds a whole fake catalogue of films and series from one std::mt19937 seed and fixed Spanish
 * word lists, then answers lookups on it. generate draws the people first, then each title in
 * turn: name, dates, cast and ids, then either seasons with episodes and links or the film's
 * links. Only after every title is placed does it fill the id, episode and link maps with pointers
 * into the finished titles. Every value comes from the one generator in a fixed order, so the same
 * seed, counts and today give the same draws. Sections, search and slugs all go through
 * foldForSearch, so case and accents never matter.
 */
#include "Catalogue.h"

#include <QString>

#include <algorithm>
#include <random>
#include <set>

namespace demo {

namespace {

// Words the titles, names and synopses are made of.
const std::vector<std::string> kMasculine = {
    "faro", "puerto", "silencio", "invierno", "secreto", "viaje", "jardín", "camino", "reino",
    "verano", "espejo", "río", "bosque", "desierto", "legado", "pacto", "regreso", "laberinto",
    "refugio", "destino", "horizonte", "último tren", "barrio", "vuelo"};
const std::vector<std::string> kFeminine = {
    "casa", "noche", "frontera", "isla", "memoria", "ciudad", "sombra", "tormenta", "herencia",
    "promesa", "calle", "luna", "huida", "costa", "carta", "llave", "marea", "sierra", "fábrica",
    "estación", "orilla", "mentira", "familia", "cosecha"};
const std::vector<std::pair<std::string, std::string>> kAdjectives = {
    {"perdido", "perdida"},   {"oscuro", "oscura"},     {"eterno", "eterna"},
    {"dorado", "dorada"},     {"olvidado", "olvidada"}, {"salvaje", "salvaje"},
    {"invisible", "invisible"}, {"prometido", "prometida"}, {"callado", "callada"},
    {"último", "última"},     {"rojo", "roja"},         {"lejano", "lejana"}};
const std::vector<std::string> kPlaces = {
    "Sevilla", "la costa", "Madrid", "Valparaíso", "la sierra", "Oaxaca", "Buenos Aires",
    "Cádiz", "Bilbao", "Montevideo", "Cartagena", "Lisboa", "Galicia", "Tenerife", "Bogotá", "Lima"};
const std::vector<std::string> kGenres = {
    "Drama", "Comedia", "Thriller", "Misterio", "Romance", "Acción", "Aventura", "Ciencia ficción",
    "Fantasía", "Crimen", "Documental", "Animación", "Terror", "Historia", "Familia"};
const std::vector<std::string> kFirstNames = {
    "Lucía", "Marta", "Iker", "Pablo", "Carmen", "Javier", "Elena", "Diego", "Sofía", "Andrés",
    "Nuria", "Tomás", "Irene", "Óscar", "Alba", "Raúl", "Valeria", "Hugo", "Paula", "Mateo",
    "Inés", "Gonzalo", "Clara", "Bruno", "Aitana", "Fernando", "Rocío", "Martín", "Julia", "Emilio"};
const std::vector<std::string> kLastNames = {
    "Brey", "Olmo", "Salas", "Ferrer", "Quintana", "Vidal", "Robles", "Castaño", "Medina", "Ibarra",
    "Soler", "Navarro", "Arroyo", "Paredes", "Lozano", "Cortés", "Mora", "Gil", "Santos", "Vega"};
const std::vector<std::string> kCharacters = {
    "Aurora", "El pescador", "Carmen", "Don Julián", "La inspectora", "Rafa", "Maite", "El alcalde",
    "Lola", "Nico", "La abuela", "Samuel", "Teresa", "El forastero", "Adela", "Quique"};
const std::vector<std::string> kEpisodeWords = {
    "La llegada", "Sal y óxido", "Vuelta al puerto", "Temporal", "La subasta", "Latas vacías",
    "El juicio", "Cartas sin abrir", "Bajamar", "La fiesta del santo", "Niebla", "El pacto",
    "Medianoche", "Fuegos artificiales", "La mudanza", "Cuentas pendientes", "Sin cobertura",
    "El último baile", "Tierra firme", "Mareas vivas", "La visita", "Despedidas"};
const std::vector<std::string> kHosts = {"streamplay", "openload", "powvideo", "streamcloud"};
const std::vector<std::string> kQualities = {"HD 1080", "HD 720", "DVD Rip", "SD"};
const std::vector<std::string> kUploaders = {"pepe_99", "ana", "luis", "marta", "kike", "sara_v"};
const std::vector<std::vector<std::string>> kLanguageSets = {
    {"spanish"}, {"latino"}, {"english", "spanish"}, {"spanish", "english"}, {"english"}};

// Draws a uniform index from 0 to size - 1, so each entry of the list is equally likely.
template <class T>
const T& pick(std::mt19937& random, const std::vector<T>& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
}

// Both ends are included: between(random, 0, 8) can return 0, 8 or anything in between.
int between(std::mt19937& random, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
}

// Upper-cases on a QString rather than on the first byte, so a first letter spread over several
// UTF-8 bytes changes whole: "último tren" becomes "Último tren".
std::string capitalised(std::string text) {
    QString q = QString::fromStdString(text);
    if (!q.isEmpty()) q[0] = q[0].toUpper();
    return q.toStdString();
}

// Names drawn for a title before one already taken gets a number.
constexpr int kNameDraws = 20;

// The adjective pair is drawn before the switch for every pattern, even those that don't use it.
// between(random, 0, 8) chooses one of nine patterns, and 8 falls to the default.
std::string titleText(std::mt19937& random) {
    const auto& [adjM, adjF] = pick(random, kAdjectives);
    switch (between(random, 0, 8)) {
    case 0: return "El " + pick(random, kMasculine) + " " + adjM;
    case 1: return "La " + pick(random, kFeminine) + " " + adjF;
    case 2: return "El " + pick(random, kMasculine) + " de " + pick(random, kPlaces);
    case 3: return "La " + pick(random, kFeminine) + " de " + pick(random, kPlaces);
    case 4: return capitalised(pick(random, kMasculine)) + " y " + pick(random, kFeminine);
    case 5: return "Los días de " + pick(random, kPlaces);
    case 6: return "Después de la " + pick(random, kFeminine);
    case 7: return "Crónicas de " + pick(random, kPlaces);
    default: return capitalised(pick(random, kFeminine)) + " " + adjF;
    }
}

// Folds first, then keeps ASCII letters and digits and turns each run of anything else into a
// single hyphen. A leading separator is dropped because the slug is still empty, and a trailing
// one is trimmed below: "El último tren de Cádiz" becomes "el-ultimo-tren-de-cadiz".
std::string slugOf(const std::string& text) {
    QString folded = QString::fromStdString(foldForSearch(text));
    std::string slug;
    for (QChar c : folded) {
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            slug += static_cast<char>(c.unicode());
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') slug.pop_back();
    return slug;
}

// The place and the name are drawn before the switch in every case. Only case 2 reads the title,
// to choose between a series and a film sentence.
std::string synopsisFor(std::mt19937& random, const Title& title) {
    const std::string place = pick(random, kPlaces);
    const std::string who = pick(random, kFirstNames);
    switch (between(random, 0, 3)) {
    case 0:
        return who + " vuelve a " + place + " para cerrar la " + pick(random, kFeminine) +
               " de su familia y descubre que nadie quiere hablar del " + pick(random, kMasculine) + ".";
    case 1:
        return "En " + place + ", un " + pick(random, kMasculine) + " " + pick(random, kAdjectives).first +
               " cambia la vida de tres vecinos que no se soportan.";
    case 2:
        return title.isSerie ? "Una familia de " + place + " intenta salvar el negocio heredado mientras " + who +
                                   " guarda un secreto que puede hundirlos a todos."
                             : who + " tiene una noche para cruzar " + place + " y cumplir una promesa antigua.";
    default:
        return "Nadie en " + place + " recuerda qué pasó aquel verano. " + who + " está decidida a averiguarlo.";
    }
}

// nextLink is shared by the whole catalogue and advanced once per link, so no two links get the
// same number. The audio quality is "Buena" one time in three.
std::vector<Link> linksFor(std::mt19937& random, int& nextLink, int count) {
    std::vector<Link> links;
    for (int i = 0; i < count; ++i) {
        Link link;
        link.number = nextLink++;
        link.host = pick(random, kHosts);
        link.uploader = pick(random, kUploaders);
        link.quality = pick(random, kQualities);
        link.audioQuality = between(random, 0, 2) == 0 ? "Buena" : "Excelente";
        link.languages = pick(random, kLanguageSets);
        links.push_back(std::move(link));
    }
    return links;
}

// A series is uploaded episode after episode by the same hand: every episode with links lists
// first a link of the series' usual host, uploader and languages (those of the first link drawn
// for it), so the player's next episode finds a link like the one just played, as on the site.
// Changes no draw: the rest of the catalogue stays as it was.
void keepTheUsualUpload(Title& series) {
    // Searches in season order, so the extras come first when they exist. The first link of the
    // first episode that has any links sets the pattern.
    const Link* usual = nullptr;
    for (const auto& season : series.seasons)
        for (const auto& episode : season.episodes)
            if (!usual && !episode.links.empty()) usual = &episode.links.front();
    // A series with no links in any episode is left as drawn.
    if (!usual) return;
    // Copied because usual points at one of the links the loop below overwrites.
    const Link kind = *usual;
    for (auto& season : series.seasons) {
        for (auto& episode : season.episodes) {
            if (episode.links.empty()) continue;
            // Only the front link of each episode changes, and only its host, uploader and
            // languages. Its number, quality and audio quality stay as drawn.
            Link& first = episode.links.front();
            first.host = kind.host;
            first.uploader = kind.uploader;
            first.languages = kind.languages;
        }
    }
}

// Tenths from 48 to 92 give one digit on each side of the point: 74 becomes "7.4", and the range
// runs from "4.8" to "9.2".
std::string ratingText(std::mt19937& random) {
    const int tenths = between(random, 48, 92);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

}  // namespace

// Decomposition form D splits "á" into "a" plus a combining accent. The accent is a non-spacing
// mark and is dropped, and everything else is lower-cased: "Cádiz" becomes "cadiz".
std::string foldForSearch(const std::string& text) {
    QString decomposed = QString::fromStdString(text).normalized(QString::NormalizationForm_D);
    QString out;
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing) out += c.toLower();
    }
    return out.toStdString();
}

Catalogue Catalogue::generate(unsigned seed, int films, int series, QDate today) {
    std::mt19937 random(seed);
    Catalogue catalogue;

    // One person per first name, each with a drawn last name. The first names all differ, so their
    // slugs do too.
    for (const auto& first : kFirstNames) {
        const std::string name = first + " " + pick(random, kLastNames);
        catalogue.people_.push_back({slugOf(name), name});
    }

    // Taken names carry a "s:" or "p:" prefix, so a film and a series may share a name.
    std::set<std::string> names;
    int nextLink = 9001;
    const int total = films + series;
    int seriesSoFar = 0;
    catalogue.titles_.reserve(static_cast<std::size_t>(total));
    for (int n = 0; n < total; ++n) {
        Title title;
        // Series take 2 of every 5 places until either kind has its count.
        title.isSerie = n % 5 < 2;
        // Trace with films 3 and series 5: n 0 and 1 are series, 2 to 4 are films, 5 and 6 are
        // series. At n = 7 the place would go to a film, but three films already exist, so it
        // becomes the fifth series.
        const int filmsSoFar = static_cast<int>(catalogue.titles_.size()) - seriesSoFar;
        if (title.isSerie && seriesSoFar >= series) title.isSerie = false;
        if (!title.isSerie && filmsSoFar >= films) title.isSerie = true;
        if (title.isSerie) ++seriesSoFar;

        // A name not taken by a title of the same kind; a large catalogue uses up the names
        // the words make, and then a drawn name takes a number ("La casa perdida 2").
        const std::string kind = title.isSerie ? "s:" : "p:";
        std::string name;
        int draws = 0;
        // draws counts only failed inserts, because ++draws runs only after insert reports the
        // name as taken. The loop ends at the first free name or after 20 failures.
        do {
            name = titleText(random);
        } while (!names.insert(kind + name).second && ++draws < kNameDraws);
        // After 20 failures the last name drawn is taken. Numbers from 2 upward are tried until a
        // prefixed name with that number is free.
        if (draws == kNameDraws) {
            int number = 2;
            while (!names.insert(kind + name + " " + std::to_string(number)).second) ++number;
            name += " " + std::to_string(number);
        }
        title.title = name;
        title.slug = slugOf(name);
        // The id comes from n, so ids never repeat: a series at n = 0 is "s-1000".
        title.id = (title.isSerie ? "s-" : "p-") + std::to_string(1000 + n);
        title.year = between(random, title.isSerie ? 2004 : 1995, today.year());
        title.rating = ratingText(random);
        title.genres = {pick(random, kGenres)};
        std::string second = pick(random, kGenres);
        if (second != title.genres.front()) title.genres.push_back(second);
        title.synopsis = synopsisFor(random, title);
        // The day stops at 28, so every month gives a valid date.
        title.premiere = QDate(title.year, between(random, 1, 12), between(random, 1, 28));
        // An episode runs 30, 40, 50 or 60 minutes; a film runs 85 to 150.
        title.minutes = title.isSerie ? between(random, 3, 6) * 10 : between(random, 85, 150);
        const int castSize = between(random, 3, 6);
        for (int c = 0; c < castSize; ++c) {
            Role role;
            // The walk below only runs when there are more people than roles. That guarantees a
            // free person, so stepping forward with wrap-around always ends.
            role.person = between(random, 0, static_cast<int>(catalogue.people_.size()) - 1);
            // One role per person: a repeated draw takes the next person instead.
            const int people = static_cast<int>(catalogue.people_.size());
            while (people > castSize && std::any_of(title.cast.begin(), title.cast.end(),
                                                    [&](const Role& r) { return r.person == role.person; }))
                role.person = (role.person + 1) % people;
            // The last role of each cast is the director, who gets no character.
            if (c == castSize - 1) {
                role.director = true;
            } else {
                role.character = pick(random, kCharacters);
                // One actor per character: a repeated draw takes the next name instead.
                auto taken = [&] {
                    return std::any_of(title.cast.begin(), title.cast.end(),
                                       [&](const Role& r) { return r.character == role.character; });
                };
                auto next = std::find(kCharacters.begin(), kCharacters.end(), role.character);
                // The same guard lets the walk through kCharacters, which wraps at its end, always
                // reach an unused character.
                while (kCharacters.size() > static_cast<std::size_t>(castSize) && taken()) {
                    if (++next == kCharacters.end()) next = kCharacters.begin();
                    role.character = *next;
                }
            }
            title.cast.push_back(std::move(role));
        }
        // Derived from n, so it differs per title: n = 2 gives "tt4000074".
        title.imdb = "tt" + std::to_string(4000000 + n * 37);
        title.popularity = between(random, 0, 100000);
        // Later titles get higher values, so they come first in the "index" section.
        title.added = n;
        title.colour = static_cast<unsigned>(between(random, 0x202020, 0xE0E0E0));

        if (title.isSerie) {
            title.thetvdb = std::to_string(350000 + n);
            const int seasonCount = between(random, 1, 5);
            const bool extras = between(random, 0, 3) == 0;
            // The last season airs weekly around today for a third of the series, so the
            // calendar and the "current episode" have something to show.
            const bool airing = n % 3 == 0;
            // Example: an airing series whose first date is 6 weeks before today, with 8 episodes
            // in its last season. Episode e airs on firstAir plus 7 × (e − 1) days, so episode 7
            // airs today and episode 8 next week.
            QDate firstAir = airing ? today.addDays(-7 * between(random, 2, 6)) : title.premiere;
            for (int s = extras ? 0 : 1; s <= seasonCount; ++s) {
                Season season;
                season.number = s;
                const int episodes = s == 0 ? between(random, 1, 3) : between(random, 6, 10);
                for (int e = 1; e <= episodes; ++e) {
                    Episode episode;
                    episode.season = s;
                    episode.number = e;
                    episode.id = title.id + "-" + std::to_string(s) + "-" + std::to_string(e);
                    episode.name = pick(random, kEpisodeWords);
                    episode.synopsis = pick(random, kFirstNames) + " " + (e % 2 ? "no" : "ya") +
                                       " sabe lo que ocurrió en " + pick(random, kPlaces) + ".";
                    if (airing && s == seasonCount) {
                        episode.airDate = firstAir.addDays(7 * (e - 1));
                    } else {
                        // The other seasons start a year apart from the premiere, with episodes a
                        // week apart. Season 0 uses max(0, …), so it shares season 1's year.
                        episode.airDate = title.premiere.addYears(std::max(0, s - 1)).addDays(7 * (e - 1));
                    }
                    episode.links = linksFor(random, nextLink, between(random, 0, 5));
                    season.episodes.push_back(std::move(episode));
                }
                title.seasons.push_back(std::move(season));
            }
            // The title page opens the last season, the one that may be airing.
            title.currentSeason = seasonCount;
            // Runs only after every season is built, so the usual link can come from any of them.
            keepTheUsualUpload(title);
        } else {
            title.tmdb = std::to_string(418000 + n);
            title.links = linksFor(random, nextLink, between(random, 1, 6));
        }
        catalogue.titles_.push_back(std::move(title));
    }

    // The maps are filled only once every title is in titles_. Pointers taken into the local title
    // before it was moved would point at the moved-from object.
    for (std::size_t i = 0; i < catalogue.titles_.size(); ++i) {
        const Title& title = catalogue.titles_[i];
        catalogue.byId_[title.id] = i;
        for (const auto& link : title.links) catalogue.links_[link.number] = &link;
        for (const auto& season : title.seasons) {
            for (const auto& episode : season.episodes) {
                catalogue.episodes_[episode.id] = &episode;
                catalogue.episodeSeries_[episode.id] = &title;
                for (const auto& link : episode.links) catalogue.links_[link.number] = &link;
            }
        }
    }
    return catalogue;
}

const Title* Catalogue::title(const std::string& id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &titles_[it->second];
}

const Title* Catalogue::titleBySlug(bool isSerie, const std::string& slug) const {
    for (const auto& title : titles_) {
        if (title.isSerie == isSerie && title.slug == slug) return &title;
    }
    return nullptr;
}

// episodeSeries_ gets an entry for every key put in episodes_, so at() finds the series whenever
// the episode exists.
const Episode* Catalogue::episode(const std::string& id, const Title** series) const {
    auto it = episodes_.find(id);
    if (it == episodes_.end()) return nullptr;
    if (series) *series = episodeSeries_.at(id);
    return it->second;
}

const Link* Catalogue::link(int number) const {
    auto it = links_.find(number);
    return it == links_.end() ? nullptr : it->second;
}

// Filters by kind, then orders: "index" by added and "top" by popularity, both highest first; any
// other name sorts by the folded title. Only then is the page cut out.
std::vector<const Title*> Catalogue::section(bool isSerie, const std::string& section, int page) const {
    std::vector<const Title*> list;
    for (const auto& title : titles_) {
        if (title.isSerie == isSerie) list.push_back(&title);
    }
    if (section == "index") {
        std::sort(list.begin(), list.end(), [](const Title* a, const Title* b) { return a->added > b->added; });
    } else if (section == "top") {
        std::sort(list.begin(), list.end(),
                  [](const Title* a, const Title* b) { return a->popularity > b->popularity; });
    } else {
        std::sort(list.begin(), list.end(),
                  [](const Title* a, const Title* b) { return foldForSearch(a->title) < foldForSearch(b->title); });
    }
    if (page < 0) return {};
    // With 130 titles and pages of 60: page 2 starts at 120 and returns 10 titles, and page 3
    // starts at 180, past the end, so it returns nothing.
    const std::size_t from = static_cast<std::size_t>(page) * pageSize;
    if (from >= list.size()) return {};
    return {list.begin() + static_cast<std::ptrdiff_t>(from),
            list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), from + pageSize))};
}

std::vector<const Title*> Catalogue::search(const std::string& text) const {
    const std::string wanted = foldForSearch(text);
    std::vector<const Title*> found;
    // A query that folds to nothing returns no titles rather than every title.
    if (wanted.empty()) return found;
    for (const auto& title : titles_) {
        if (foldForSearch(title.title).find(wanted) != std::string::npos) found.push_back(&title);
    }
    return found;
}

}  // namespace demo
