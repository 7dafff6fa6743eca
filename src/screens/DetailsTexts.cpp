/*
 * Turns stored title fields into what the details screen shows and sends. It parses a score into
 * stars and cuts a role out of the cast text. It builds outside page addresses and accepts them
 * only when they are http or https with a host. It also builds the vote value and its site path,
 * and lists the status choices.
 */
#include "screens/DetailsTexts.h"

#include "platform/net/http/UrlEncoding.h"

#include <QUrl>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace details {

namespace {

constexpr const char* kImdbBase = "https://www.imdb.com/title/";
constexpr const char* kMovieDatabaseBase = "https://www.themoviedb.org/movie/";
constexpr const char* kPeopleSearchBase = "https://www.google.com/search";

// Only blanks and tabs are trimmed; a text of nothing but those gives an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::optional<std::string> segmentAddress(const char* base, std::string id) {
    // The title page's link leaves the stored identifier with the link's trailing slash
    // ("tt4003515/"); the identifier is the segment before it.
    while (!id.empty() && id.back() == '/') id.pop_back();
    // Every trailing slash is removed, so "x//" gives "x", and an identifier of only slashes gives
    // nothing.
    if (id.empty()) return std::nullopt;
    std::string address = base + net::percentEncode(id);
    // The built address must still pass the same http/https-with-host check that openInBrowser
    // applies.
    if (!isWebAddress(address)) return std::nullopt;
    return address;
}

}  // namespace

double starsForRating(const std::string& rating) {
    const std::string text = trimmed(rating);
    if (text.empty()) return 0;
    double value = 0;
    const auto* end = text.data() + text.size();
    // The fixed format rejects exponent forms. The ptr check rejects trailing text, so "7.5/10"
    // gives 0 while " 7.5 " gives 3.75.
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return 0;
    return value / 2;
}

std::string castRole(const std::string& interpreta) {
    static const std::string como = "Como ";
    const auto first = interpreta.find(como);
    if (first != std::string::npos) {
        const auto start = first + como.size();
        // The role runs from the end of the first "Como " to the start of the next one. "Como Neo
        // Como X" gives "Neo " with its trailing blank kept.
        const auto next = interpreta.find(como, start);
        return interpreta.substr(start, next == std::string::npos ? std::string::npos : next - start);
    }
    // "Director" is looked for only when the text has no "Como ".
    if (interpreta.find("Director") != std::string::npos) return "Director";
    return {};
}

std::optional<std::string> imdbTitleAddress(const std::string& imdbId) {
    return segmentAddress(kImdbBase, imdbId);
}

std::optional<std::string> movieDatabaseAddress(const std::string& movieId) {
    return segmentAddress(kMovieDatabaseBase, movieId);
}

std::optional<std::string> peopleSearchAddress(const std::string& name) {
    if (name.empty()) return std::nullopt;
    std::string address = std::string(kPeopleSearchBase) + "?" + net::formEncode({{"q", name}});
    if (!isWebAddress(address)) return std::nullopt;
    return address;
}

bool isWebAddress(const std::string& address) {
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    return (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

std::string noBrowserMessage(const std::string& address) {
    return "No hay ning\u00fan navegador web con el que abrir la p\u00e1gina. Puedes abrirla en otro equipo: " + address;
}

long voteValue(double rating, bool isSerie) {
    // The stars the view reports, whole; a value no view gives (not a number, or past what a
    // long holds) counts as none rather than being cast out of range.
    const double whole = std::isfinite(rating) ? std::trunc(std::clamp(rating, -1e9, 1e9)) : 0;
    // For example, 3.7 stars becomes 3, which is 5 for a series and 3 for a film.
    const long stars = static_cast<long>(whole);
    return isSerie ? 2 * stars - 1 : stars;
}

std::string votePath(const std::string& detailsId, bool isSerie, long value) {
    // For example, a series with id "abc" and value 5 gives "/set/vote/5/abc/5".
    return std::string("/set/vote/") + (isSerie ? "5/" : "4/") + net::percentEncode(detailsId) + "/" +
           std::to_string(value);
}

const std::vector<StatusChoice>& statusChoices() {
    // Built once on first use and returned by reference, so every caller sees the same list in
    // sheet order.
    static const std::vector<StatusChoice> choices{
        {"pending", "Pendiente"}, {"favorite", "Favorita"}, {"seen", "Vista"},
        {"following", "Seguir"},  {"nothing", "Desmarcar"},
    };
    return choices;
}

std::vector<StatusChoice> statusChoicesFor(bool isSerie) {
    std::vector<StatusChoice> offered;
    // Keeps the sheet's order and drops only "following", and only for a film.
    for (const auto& choice : statusChoices())
        if (isSerie || std::string_view(choice.word) != "following") offered.push_back(choice);
    return offered;
}

}  // namespace details
