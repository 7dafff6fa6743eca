/*
 * Checks the initFromScrape builders of the model types and the two text helpers they lean on, by
 * feeding each builder padded or broken strings and comparing what its getters return. Most text
 * fields come back trimmed at both ends, some also lose inner line breaks, tabs or pairs of
 * spaces, and ids, link counts and link addresses stay exactly as given. Fields the builders do
 * not take read empty, false, null or zero.
 */
#include "model/Media.h"
#include "support/text/CleanScrapedText.h"
#include "support/text/TrimText.h"

#include <gtest/gtest.h>

TEST(ScrapeBuilders, TitleTrimsEverythingButItsKey) {
    // Every text field is padded with spaces, tabs or CR/LF, so each getter shows whether its
    // field was trimmed.
    auto media = Media::initFromScrape(" 42", "  Dune \n", "\t2021 ", " https://img/p.jpg", " 8.1 ", "\r\n/pelicula/dune\n");
    // The id keeps its leading space: it is the one field this builder leaves untouched.
    EXPECT_EQ(media->id(), " 42");
    EXPECT_EQ(media->title(), "Dune");
    EXPECT_EQ(media->year(), "2021");
    EXPECT_EQ(media->poster(), "https://img/p.jpg");
    EXPECT_EQ(media->rating(), "8.1");
    EXPECT_EQ(media->href(), "/pelicula/dune");
    EXPECT_EQ(media->status(), "");
    EXPECT_FALSE(media->isSerie());
    EXPECT_EQ(media->mediaDetails(), nullptr);
}

// The cleaning removes line breaks and tabs, then drops spaces two at a time, so an odd run leaves
// one space. Three spaces in "2 h   10 min" leave one space, four in "2 h    10 min" leave none,
// giving "2 h10 min".
TEST(ScrapeBuilders, DurationLosesLineBreaksTabsAndPairsOfSpaces) {
    struct Case { const char* raw; const char* duracion; };
    for (const auto& c : std::vector<Case>{{"\n\t    120 min", "120 min"},
                                           {"2 h   10 min", "2 h 10 min"},
                                           {"2 h    10 min", "2 h10 min"},
                                           {"   95 min", "95 min"},
                                           {"95 min\n", "95 min"}}) {
        auto details = MediaDetails::initFromScrape("", "", "", c.raw, "", "", "", false, "");
        EXPECT_EQ(details->duracion(), c.duracion) << '"' << c.raw << '"';
    }
    // Second set of arguments: all fields except the duration are padded, to show that the other
    // text fields are only trimmed.
    auto details = MediaDetails::initFromScrape(" Una\nhistoria ", " c ", " 2020\n", "", " tt1 ", " 7 ", " 8 ", true, " /h ");
    EXPECT_EQ(details->id(), "");
    EXPECT_EQ(details->sinopsis(), "Una\nhistoria");
    EXPECT_EQ(details->fecha(), "2020");
    // The four fields are joined so a single check covers them: "tt1" + "7" + "8" + "/h" gives
    // "tt178/h" once each is trimmed.
    EXPECT_EQ(details->imdb() + details->thetvdb() + details->themoviedb() + details->href(), "tt178/h");
    EXPECT_TRUE(details->isSerie());
}

TEST(ScrapeBuilders, SeasonNames) {
    // Season 0 is named "Extra"; every other number, even a negative one, becomes "Temporada "
    // followed by the number.
    EXPECT_EQ(Temporada::initFromScrape(0)->nombre(), "Extra");
    EXPECT_EQ(Temporada::initFromScrape(1)->nombre(), "Temporada 1");
    EXPECT_EQ(Temporada::initFromScrape(12)->nombre(), "Temporada 12");
    EXPECT_EQ(Temporada::initFromScrape(-2)->nombre(), "Temporada -2");
    EXPECT_EQ(Temporada::initFromScrape(12)->numero(), 12);
    EXPECT_EQ(Temporada::initFromScrape(3)->id(), "");
}

TEST(ScrapeBuilders, EpisodeNameLosesInnerLineFeedsAndTabs) {
    auto episode = Capitulo::initFromScrape(" e1 ", 2, 5, " El\nfinal\tde  todo ", " 2020-01-01 ", "", " /ep/e1 ", " 3");
    EXPECT_EQ(episode->id(), " e1 ");
    EXPECT_EQ(episode->nombre(), "Elfinalde  todo");
    EXPECT_EQ(episode->fecha(), "2020-01-01");
    EXPECT_EQ(episode->href(), "/ep/e1");
    // The link count stays text, with its leading space kept.
    EXPECT_EQ(episode->numeroEnlaces(), " 3");
    EXPECT_EQ(episode->temporada(), 2);
    EXPECT_EQ(episode->capitulo(), 5);
    EXPECT_FALSE(episode->visto());
    EXPECT_EQ(episode->enlaces().count(), 0u);
}

TEST(ScrapeBuilders, LinkKeepsItsAddressAsGiven) {
    auto enlace = Enlace::initFromScrape(" vidhost ", " Pepe ", " HD ", " Buena ", " es ", " en ", " https://site/l/1 ");
    EXPECT_EQ(enlace->host(), "vidhost");
    EXPECT_EQ(enlace->uploader() + enlace->calidad() + enlace->sonido(), "PepeHDBuena");
    EXPECT_EQ(enlace->idioma() + enlace->subtitulos(), "esen");
    // The address keeps its spaces at both ends, unlike the host and the other labels.
    EXPECT_EQ(enlace->href(), " https://site/l/1 ");
    EXPECT_EQ(enlace->finalLink(), "");
    EXPECT_EQ(enlace->hostLink(), "");
    auto artista = Artistas::initFromScrape(" Ana\n", " https://img/a.jpg ", " La\njueza ", " /actor/ana ");
    EXPECT_EQ(artista->nombre(), "Ana");
    EXPECT_EQ(artista->imagen(), "https://img/a.jpg");
    // The role is trimmed at its ends but keeps its inner line feed.
    EXPECT_EQ(artista->interpreta(), "La\njueza");
    EXPECT_EQ(artista->href(), "/actor/ana");
}

TEST(TextCleaning, TrimRemovesUnicodeSpacesAndLineBreaksAtTheEndsOnly) {
    // Unicode no-break, em, line and paragraph separators and NEL go along with ASCII whitespace,
    // but only at the ends, so the inner space of "a b" stays.
    EXPECT_EQ(trimWhitespaceAndNewlines("\u00A0\u2003\u2028 a b \u0085\u2029\r\n\v\f"), "a b");
    EXPECT_EQ(trimWhitespaceAndNewlines("  \t "), "");
    EXPECT_EQ(trimWhitespaceAndNewlines("señal\u200B"), "señal\u200B");  // zero-width space is no space separator
    EXPECT_EQ(cleanScrapedText("\n\t  Dos palabras \n"), "Dos palabras");
    // The line feed is removed outright, not turned into a space.
    EXPECT_EQ(cleanScrapedText("a\nb"), "ab");
}
