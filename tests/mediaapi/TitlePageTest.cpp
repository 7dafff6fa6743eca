// Reading title pages: the values of a film and of a series, their seasons and episodes, and
// the rules for missing or odd markup.

#include "FakeServer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/html/HtmlDocument.h"
#include "site/SeasonsPage.h"
#include "site/TitlePage.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Base URL passed to every read; relative links on a page come back prefixed with it, so data-href
// "/p/3" becomes kBase + "/p/3", and an episode with no data-href gets kBase alone.
const std::string kBase = "https://www.sitio.test";

// Parses the HTML and reads it as a title page against kBase; a parse that yields no document is
// recorded as a test failure.
site::ScrapedTitle read(const std::string& html) {
    auto document = HtmlDocument::parse(html);
    EXPECT_TRUE(document.has_value());
    return site::readTitlePage(*document, kBase);
}

std::string fixture(const std::string& name) { return testkit::readFixture("site/" + name); }

// Wraps a body in a head carrying a "_token" meta, so every page built here has the form token
// "t"; the token-less case is written out by hand instead.
std::string page(const std::string& body) {
    return "<html><head><meta name=\"_token\" content=\"t\"></head><body>" + body + "</body></html>";
}

}  // namespace

// The film's own link is resolved against kBase, while cast links and photographs keep the
// fixture's "{{SITE}}" text as written; the empty last genre shows that every genre entry is kept,
// even a blank one.
TEST(TitlePage, ReadsAFilm) {
    auto film = read(fixture("title-film.html"));
    EXPECT_EQ(film.formToken, "film-page-token");
    EXPECT_NE(film.sinopsis.find("Una farera jubilada"), std::string::npos);
    EXPECT_NE(film.fecha.find("14 de marzo de 2017"), std::string::npos);
    EXPECT_NE(film.duracion.find("min"), std::string::npos);
    EXPECT_EQ(film.imdb, "tt5550101/");
    EXPECT_EQ(film.thetvdb, "");  // a film has none, whatever its last link is
    EXPECT_EQ(film.themoviedb, "418231-la-casa-del-faro");
    EXPECT_EQ(film.genero, (std::vector<std::string>{"Drama", "Misterio", ""}));
    ASSERT_EQ(film.artistas.size(), 2u);
    EXPECT_EQ(film.artistas[0].href, "{{SITE}}/star/marta-olmo");
    EXPECT_EQ(film.artistas[0].imagen, "{{SITE}}/img/people/marta-olmo.jpg");
    EXPECT_EQ(film.artistas[1].interpreta.find("El pescador") != std::string::npos, true);
    EXPECT_FALSE(film.isSerie);
    EXPECT_EQ(film.href, kBase + "/aportes/peli/418231");
    EXPECT_TRUE(film.temporadas.empty());
    EXPECT_FALSE(film.currentSeasonEpisode.has_value());
}

// The series fixture has no film button, so href stays empty; its current season is 2 and its seen
// marks run true, true, false, false, so the first unseen episode, number 3, gives "2x3".
TEST(TitlePage, ReadsASeriesWithSeasonsAndSeenMarks) {
    auto series = read(fixture("title-series.html"));
    EXPECT_TRUE(series.isSerie);
    EXPECT_EQ(series.href, "");
    EXPECT_EQ(series.imdb, "tt7770202/");
    EXPECT_EQ(series.thetvdb, "351234");
    EXPECT_EQ(series.themoviedb, "");
    EXPECT_EQ(series.currentSeason, 2);
    ASSERT_EQ(series.artistas.size(), 2u);
    EXPECT_EQ(series.artistas[1].imagen, "");  // no photograph
    EXPECT_EQ(series.artistas[1].interpreta, "");

    ASSERT_EQ(series.temporadas.size(), 3u);
    EXPECT_EQ(series.temporadas[0].numero, 0);  // "Especiales" names no number
    EXPECT_EQ(series.temporadas[1].numero, 1);  // "Desmarcar todos" goes as a whole
    EXPECT_EQ(series.temporadas[2].numero, 2);

    const auto& second = series.temporadas[2].capitulos;
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[0].id, "mh-2-1");
    EXPECT_EQ(second[0].href, kBase + "/aportes/capitulo/mh-2-1");
    EXPECT_EQ(second[0].numeroEnlaces, "7");
    EXPECT_EQ(second[2].capitulo, 3);  // " 3 " is read once trimmed
    EXPECT_EQ(second[2].numeroEnlaces, "0");  // no ".episode-stat"
    std::vector<bool> seen;
    for (const auto& episode : second) seen.push_back(episode.visto);
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(series.temporadas[1].capitulos[1].visto);
    EXPECT_EQ(series.currentSeasonEpisode, "2x3");
}

// Each case builds a page missing one piece of markup; a page with no film button is read as a
// series.
TEST(TitlePage, MissingAndOddMarkup) {
    // One info element: a date and no duration; one external link: no TheTVDB id.
    auto one = read(page("<div class='item-info-container'><div class='mini-content'> 2001 </div></div>"
                         "<div class='external-links-container'><ul><li><a href='http://www.imdb.com/title/tt1/'>i</a>"
                         "</li></ul></div>"));
    // The date keeps its surrounding spaces: only its position among the info elements is checked
    // here.
    EXPECT_EQ(one.fecha, " 2001 ");
    EXPECT_EQ(one.duracion, "");
    EXPECT_EQ(one.thetvdb, "");
    EXPECT_TRUE(one.isSerie);

    // A film whose last external link is not a film on The Movie Database gets no id from it.
    auto film = read(page("<div class='external-links-container'><ul><li><a href='http://www.imdb.com/title/tt2/'>i</a>"
                          "</li><li><a href='http://example.org/x'>x</a></li></ul></div>"
                          "<div class='peli-link'><button data-href='/aportes/peli/2'>v</button></div>"));
    EXPECT_FALSE(film.isSerie);
    EXPECT_EQ(film.themoviedb, "");

    // A film without external links, and a page without token.
    auto bare = read("<html><body><div class='peli-link'><button data-href='/p/3'>v</button></div></body></html>");
    EXPECT_EQ(bare.themoviedb, "");
    EXPECT_EQ(bare.formToken, "");
    EXPECT_EQ(bare.href, kBase + "/p/3");

    // A film button without "data-href" leaves a series.
    EXPECT_TRUE(read(page("<div class='peli-link'><button>v</button></div>")).isSerie);
}

// Each page has one episode list, so each case yields exactly one season, even with no header; the
// number is the one after "Temporada", whatever follows it, and 0 when the header names none or is
// absent.
TEST(TitlePage, SeasonHeadersAndCurrentEpisode) {
    struct Case {
        std::string header;
        std::int64_t numero;
    };
    for (const auto& c : std::vector<Case>{{"Temporada 3 Marcar todos", 3},
                                           {"Temporada 3 Desmarcar todos", 3},
                                           {"\n  Temporada 12 \n", 12},
                                           {"Especiales", 0},
                                           {"", 0}}) {
        // An empty header case omits the header element altogether rather than leaving it blank.
        auto title = read(page("<ul class='nav nav-pills nav-stacked episode-container model'>" +
                               (c.header.empty() ? "" : "<li class='season-header'>" + c.header + "</li>") + "</ul>"));
        ASSERT_EQ(title.temporadas.size(), 1u) << c.header;
        EXPECT_EQ(title.temporadas[0].numero, c.numero) << c.header;
    }

    // Every episode of the current season seen: nothing to record.
    auto allSeen = read(page("<ul class='nav nav-pills nav-stacked season-links'><li><a class='current-season' "
                             "data-season='1'></a></li></ul><ul class='nav nav-pills nav-stacked episode-container model'>"
                             "<li class='season-header'>Temporada 1</li><a class='episode model seen' data-id='a' "
                             "data-href='/c/a'><div class='name'><span class='num'>1</span></div></a></ul>"));
    EXPECT_FALSE(allSeen.currentSeasonEpisode.has_value());
    EXPECT_TRUE(allSeen.temporadas[0].capitulos[0].visto);

    // No current-season element: season 0 is the current one.
    auto extras = read(page("<ul class='nav nav-pills nav-stacked episode-container model'><li class='season-header'>"
                            "Extras</li><a class='episode model' data-id='x'><div class='name'><span class='num'>4"
                            "</span></div></a></ul>"));
    // "0x4" is season 0 (no current-season element) and episode number 4, the only unseen one.
    EXPECT_EQ(extras.currentSeasonEpisode, "0x4");
    // With no data-href on the episode, its link is kBase with nothing appended.
    EXPECT_EQ(extras.temporadas[0].capitulos[0].href, kBase);
}

// All three title fixtures, one of them a reloaded series, must pass; the error page and the login
// page must not.
TEST(TitlePage, TellsTitlePagesFromOtherPages) {
    for (const char* name : {"title-film.html", "title-series.html", "title-series-reload.html"}) {
        EXPECT_TRUE(site::isTitlePage(*HtmlDocument::parse(fixture(name)))) << name;
    }
    EXPECT_FALSE(site::isTitlePage(*HtmlDocument::parse(fixture("error-page.html"))));
    EXPECT_FALSE(site::isTitlePage(*HtmlDocument::parse(fixture("login.html"))));
}

// Only an optional single sign followed by digits counts; a leading space, a trailing letter, an
// empty text, a lone or doubled sign, or a value beyond the 64-bit range (twenty nines is about
// 1e20, above roughly 9.2e18) all give 0.
TEST(TitlePage, DecimalIntegers) {
    struct Case {
        const char* text;
        std::int64_t value;
    };
    for (const auto& c : std::vector<Case>{
             {"12", 12}, {"-3", -3}, {"+4", 4}, {" 3", 0}, {"3a", 0}, {"", 0}, {"+", 0}, {"99999999999999999999", 0},
             {"+-5", 0}, {"-+5", 0}, {"++5", 0}, {"--5", 0}, {"-", 0}, {"+ 5", 0}}) {
        EXPECT_EQ(site::decimalInteger(c.text), c.value) << c.text;
    }
}

// The position sits under one shared key in the process-wide UserDefaults, yet reading it for
// another title gives nothing, so it stays tied to the title it was recorded for.
TEST(TitlePage, NextEpisodeBelongsToItsTitle) {
    // The order of these calls matters: record for serie-a, then a film's empty record, then
    // serie-a's own empty record; the last one also leaves the key removed for later tests.
    site::recordCurrentSeasonEpisode("serie-a", std::string("2x3"));
    EXPECT_EQ(UserDefaults::standard().string(site::kCurrentSeasonEpisodeKey), "2x3");
    EXPECT_EQ(site::currentSeasonEpisode("serie-a"), "2x3");
    EXPECT_FALSE(site::currentSeasonEpisode("serie-b").has_value());

    // A page of another title that names no episode (a film) leaves serie-a's position alone.
    site::recordCurrentSeasonEpisode("peli-b", std::nullopt);
    EXPECT_EQ(site::currentSeasonEpisode("serie-a"), "2x3");
    EXPECT_EQ(UserDefaults::standard().string(site::kCurrentSeasonEpisodeKey), "2x3");

    // Its own page naming none (every episode seen) forgets it.
    site::recordCurrentSeasonEpisode("serie-a", std::nullopt);
    EXPECT_FALSE(site::currentSeasonEpisode("serie-a").has_value());
    EXPECT_FALSE(UserDefaults::standard().contains(site::kCurrentSeasonEpisodeKey));
}

// The setting names the TheTVDB host; the id comes from the link's "id" parameter only when the
// link's host and port match it, whatever the scheme or tab, otherwise the whole link is kept.
TEST(TitlePage, TheTVDBLinksFollowTheWebHostSetting) {
    // IMDb goes first so the link under test is the last external link, the one the TheTVDB value
    // is taken from.
    auto seriesPage = [](const std::string& link) {
        return page("<div class='external-links-container'><ul><li><a href='http://www.imdb.com/title/tt1/'>i</a></li>"
                    "<li><a href='" + link + "'>t</a></li></ul></div>");
    };
    const char* previous = std::getenv("TREVANTO_THETVDB_WEB_URL");
    // The value is copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = previous ? previous : "";
    struct Case {
        const char* host;
        const char* link;
        const char* thetvdb;
    };
    for (const auto& c : std::vector<Case>{
             {"https://www.thetvdb.com", "http://www.thetvdb.com/?tab=series&id=351234&lid=16", "351234"},
             {"https://www.thetvdb.com", "https://www.thetvdb.com/?tab=movies&id=77", "77"},
             {"http://127.0.0.1:8123", "http://127.0.0.1:8123/?tab=series&id=42&lid=16", "42"},
             {"http://127.0.0.1:8123", "http://www.thetvdb.com/?tab=series&id=42", "http://www.thetvdb.com/?tab=series&id=42"},
             {"http://127.0.0.1:8123", "http://127.0.0.1:9999/?tab=series&id=42", "http://127.0.0.1:9999/?tab=series&id=42"}}) {
        ::setenv("TREVANTO_THETVDB_WEB_URL", c.host, 1);
        // Case one shows an http link accepted under an https setting; the last two show a
        // different host or port keeping the link whole.
        EXPECT_EQ(read(seriesPage(c.link)).thetvdb, c.thetvdb) << c.host << " " << c.link;
    }
    // Restores the setting, or removes it if there was none, so later tests see the environment as
    // it was.
    if (previous) ::setenv("TREVANTO_THETVDB_WEB_URL", saved.c_str(), 1);
    else ::unsetenv("TREVANTO_THETVDB_WEB_URL");
}
