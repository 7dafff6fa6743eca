#pragma once

#include <QDate>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The demo world's catalogue: films and series with everything the site, the media API and
// the metadata services say about them. Generated from a seed, so every start (and every
// test) sees the same titles; the dates of the episodes follow today's date, so the calendar
// always has entries around the current month.
namespace demo {

struct Person {
    std::string slug;
    std::string name;
};

struct Role {
    int person = 0;         // index into Catalogue::people()
    std::string character;  // "" for the director
    bool director = false;
};

// One link of a film or an episode, as the links page lists it.
struct Link {
    int number = 0;  // the link page is /aportes/ver/<number>
    std::string host;
    std::string uploader;
    std::string quality;
    std::string audioQuality;
    std::vector<std::string> languages;  // language image names: "spanish", "latino", "english"
};

struct Episode {
    std::string id;  // "<title id>-<season>-<number>"
    int season = 0;
    int number = 0;
    std::string name;
    std::string synopsis;
    QDate airDate;
    std::vector<Link> links;
};

struct Season {
    int number = 0;  // 0 holds the extras
    std::vector<Episode> episodes;
};

struct Title {
    std::string id;  // "p-<n>" for films, "s-<n>" for series
    bool isSerie = false;
    std::string slug;
    std::string title;
    int year = 0;
    std::string rating;  // "7.4"
    std::vector<std::string> genres;
    std::string synopsis;
    QDate premiere;
    int minutes = 0;  // running time (of an episode for a series)
    std::vector<Role> cast;
    std::string imdb;     // "tt..."
    std::string tmdb;     // films: The Movie Database id
    std::string thetvdb;  // series: TheTVDB id
    std::vector<Season> seasons;  // series only, extras first when there are any
    int currentSeason = 0;        // the season the title page opens
    std::vector<Link> links;      // films only
    int popularity = 0;           // orders the "most viewed" section
    int added = 0;                // orders the "new" section (higher is newer)
    unsigned colour = 0;          // poster colour, 0xRRGGBB
};

// Holds pointers into its own lists: movable, not copyable.
class Catalogue {
public:
    Catalogue() = default;
    Catalogue(Catalogue&&) = default;
    Catalogue& operator=(Catalogue&&) = default;
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // `films` and `series` titles from `seed`; episode dates are laid out around `today`.
    static Catalogue generate(unsigned seed, int films, int series, QDate today);

    const std::vector<Title>& titles() const { return titles_; }
    const std::vector<Person>& people() const { return people_; }
    const Title* title(const std::string& id) const;
    const Title* titleBySlug(bool isSerie, const std::string& slug) const;
    // The episode and the series it belongs to.
    const Episode* episode(const std::string& id, const Title** series = nullptr) const;
    const Link* link(int number) const;

    // Titles of a catalogue section ("index" new, "top" most viewed, "all"), one page of
    // pageSize titles (the app asks for page 0 first); empty past the end. The site's pages
    // hold more than 50 titles: the app asks for the next page only once it holds more than 50.
    std::vector<const Title*> section(bool isSerie, const std::string& section, int page) const;
    static constexpr int pageSize = 60;
    // Titles whose name contains the text, ignoring case and accents.
    std::vector<const Title*> search(const std::string& text) const;

private:
    std::vector<Title> titles_;
    std::vector<Person> people_;
    std::map<std::string, std::size_t> byId_;
    std::map<std::string, const Episode*> episodes_;
    std::map<std::string, const Title*> episodeSeries_;
    std::map<int, const Link*> links_;
};

// Lower case without accents, for matching titles.
std::string foldForSearch(const std::string& text);

}  // namespace demo
