/*
 * Implements the person values. Initials come from the first and last words of the name. The
 * smaller portrait addresses come from rewriting the size word in the large one. Actors and crew
 * members map both ways at the Trakt key paths. Reading goes through fromMap, which rejects an
 * entry that lacks a required field. mapping reuses fromMap when reading and writes each field
 * when writing.
 */
#include "metadata/People.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

// The first user-perceived character of a non-empty text.
QString firstCharacter(const QString& text) {
    // Grapheme boundaries keep a letter together with its combining marks or surrogate pair, so an
    // accented initial is not cut in half.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = finder.toNextBoundary();
    // When no next boundary is found, toNextBoundary gives -1, and the first code unit is taken
    // instead.
    return text.left(end > 0 ? end : 1);
}

std::optional<std::string> resized(const std::optional<std::string>& image, const std::string& size) {
    if (!image) return std::nullopt;
    std::string out = *image;
    const std::string original = "original";
    // The search resumes after the inserted size word, so every occurrence is replaced exactly
    // once. For example, ".../original/x.jpg" becomes ".../w500/x.jpg".
    for (size_t at = out.find(original); at != std::string::npos; at = out.find(original, at + size.size())) {
        out.replace(at, original.size(), size);
    }
    return out;
}

}  // namespace

std::string Person::initials() const {
    // Only the space character splits the name, so tabs stay inside words. Empty pieces from
    // repeated spaces are dropped.
    QStringList words = QString::fromStdString(name).split(QChar(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return {};
    // A one-word name repeats its letter: "Cher" gives "CC".
    QString letters = firstCharacter(words.first()) + firstCharacter(words.last());
    return QLocale::system().toUpper(letters).toStdString();
}

std::optional<std::string> Person::mediumImage() const { return resized(largeImage, "w500"); }
std::optional<std::string> Person::smallImage() const { return resized(largeImage, "w300"); }

Actor::Actor(std::string name, std::string imdbId, std::int64_t tmdbId, std::optional<std::string> largeImage)
    : Person{std::move(name), std::move(imdbId), tmdbId, std::move(largeImage)} {}

std::optional<Actor> Actor::fromMap(const JsonMap& map) {
    auto name = map.text("person.name");
    auto character = map.text("character");
    auto imdb = map.text("person.ids.imdb");
    auto tmdb = map.integer("person.ids.tmdb");
    // The portrait is optional, but if any of the other four fields is missing, the whole entry is
    // rejected.
    if (!name || !character || !imdb || !tmdb) return std::nullopt;
    Actor actor(std::move(*name), std::move(*imdb), *tmdb, map.text("person.images.headshot.full"));
    actor.characterName = std::move(*character);
    return actor;
}

void Actor::mapping(JsonMap& map) {
    if (map.direction() == JsonMap::Direction::fromJSON) {
        // A failed read leaves this actor unchanged instead of clearing it.
        if (auto read = fromMap(map)) *this = std::move(*read);
        return;
    }
    // Plain strings and numbers are written every time, while the optional portrait is skipped
    // when absent.
    map.write("person.name", name);
    map.write("character", characterName);
    map.write("person.images.headshot.full", largeImage);
    map.write("person.ids.imdb", imdbId);
    map.write("person.ids.tmdb", tmdbId);
}

Crew::Crew(std::string name, std::string imdbId, std::int64_t tmdbId, std::optional<std::string> largeImage)
    : Person{std::move(name), std::move(imdbId), tmdbId, std::move(largeImage)} {}

std::optional<Crew> Crew::fromMap(const JsonMap& map) {
    auto name = map.text("person.name");
    auto imdb = map.text("person.ids.imdb");
    auto tmdb = map.integer("person.ids.tmdb");
    if (!name || !imdb || !tmdb) return std::nullopt;
    Crew crew(std::move(*name), std::move(*imdb), *tmdb, map.text("person.images.headshot.full"));
    crew.job = map.text("job").value_or("");
    auto role = map.text("roleType");
    // A missing roleType and an unlisted department word, such as "visual effects", both give
    // Role::unknown.
    crew.roleType = role ? fromRawValue<Role>(std::string_view(*role)).value_or(Role::unknown) : Role::unknown;
    return crew;
}

void Crew::mapping(JsonMap& map) {
    if (map.direction() == JsonMap::Direction::fromJSON) {
        if (auto read = fromMap(map)) *this = std::move(*read);
        return;
    }
    // Role::unknown is written as "unknown", which reads back to Role::unknown.
    map.write("roleType", std::string(rawValue(roleType)));
    map.write("person.ids.imdb", imdbId);
    map.write("person.ids.tmdb", tmdbId);
    map.write("person.images.headshot.full", largeImage);
    map.write("job", job);
    map.write("person.name", name);
}
