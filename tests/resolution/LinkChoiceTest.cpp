// Labels to language preferences, the language filter and the ordering passes.

#include "playback/resolution/LinkChoice.h"

#include <gtest/gtest.h>

using namespace resolution;

namespace {

// Builds an unstored Enlace whose href carries the test's name for it, so an ordering can be read
// back as a list of names. The language defaults to "spanish" with empty subtitles.
std::shared_ptr<Enlace> link(const std::string& name, const std::string& host, const std::string& calidad,
                             const std::string& idioma = "spanish", const std::string& subtitulos = "") {
    auto l = std::make_shared<Enlace>();
    l->setHref(name);
    l->setHost(host);
    l->setCalidad(calidad);
    l->setIdioma(idioma);
    l->setSubtitulos(subtitulos);
    return l;
}

// Maps candidates to the hrefs set by link(), keeping their order, so whole orderings compare as
// string vectors.
std::vector<std::string> names(const Candidates& list) {
    std::vector<std::string> out;
    for (const auto& l : list) out.push_back(l->href());
    return out;
}

}  // namespace

TEST(LinkPreferences, LabelsGiveAudioAndSubtitles) {
    struct Case {
        const char* label;
        const char* audio;
        const char* subs;
    };
    // Labels match as exact texts: "Vose" differs from "VOSE" only in case and still falls back to
    // "all"/"all", like the empty label. wantsAllLinks is expected to be true exactly when the
    // audio is "all".
    const Case cases[] = {
        {"VOSE", "english", "spanish"},
        {"LATINO", "latino", "all"},
        {"CASTELLANO", "spanish", "all"},
        {"TODOS LOS ENLACES - VER/DESCARGAR", "all", "all"},
        {"Vose", "all", "all"},
        {"", "all", "all"},
    };
    for (const auto& c : cases) {
        auto p = preferencesForLabel(c.label);
        EXPECT_EQ(p.size(), 2u) << c.label;
        EXPECT_EQ(p["audio"], c.audio) << c.label;
        EXPECT_EQ(p["subs"], c.subs) << c.label;
        EXPECT_EQ(wantsAllLinks(p), std::string(c.audio) == "all") << c.label;
    }
}

TEST(LinkChoice, LanguageFilterComparesWholeTexts) {
    const Candidates stored{
        link("en-es", "openload", "RIP", "english", "spanish"),
        link("en-none", "openload", "RIP", "english", ""),
        link("en-Es", "openload", "RIP", "english", "Spanish"),
        link("lat-en", "openload", "RIP", "latino", "english"),
        link("lat", "powvideo", "RIP", "latino", ""),
        link("Lat", "powvideo", "RIP", "Latino", ""),
    };
    // Comparisons are whole and case-sensitive. VOSE keeps only "en-es": "Spanish" and the empty
    // subtitles differ from "spanish". LATINO accepts any subtitles but drops "Lat", whose audio
    // is "Latino".
    EXPECT_EQ(names(filterByLanguage(stored, preferencesForLabel("VOSE"))), (std::vector<std::string>{"en-es"}));
    EXPECT_EQ(names(filterByLanguage(stored, preferencesForLabel("LATINO"))),
              (std::vector<std::string>{"lat-en", "lat"}));
    // A key that is missing matches no link.
    EXPECT_TRUE(filterByLanguage(stored, LinkPreferences{{"subs", "all"}}).empty());
    EXPECT_TRUE(filterByLanguage(stored, LinkPreferences{{"audio", "english"}}).empty());
}

// Traced: Hd 1080 gives I (openload) then B (powvideo). C is dropped for its host and H for
// "Openload". D is Hd 720 and A is RIP. Then come the other qualities: E ("hd 1080"), G (trailing
// space), both openload in stored order, then F (empty, powvideo).
TEST(LinkChoice, FilmOrderByQualityThenHost) {
    const Candidates filtered{
        link("A", "openload", "RIP"),     link("B", "powvideo", "Hd 1080"), link("C", "streamcloud", "Hd 1080"),
        link("D", "openload", "Hd 720"),  link("E", "openload", "hd 1080"), link("F", "powvideo", ""),
        link("G", "openload", "Hd 1080 "), link("H", "Openload", "Hd 1080"), link("I", "openload", "Hd 1080"),
    };
    // Qualities Hd 1080, Hd 720, RIP, then any other; openload before powvideo in each.
    EXPECT_EQ(names(orderFilmCandidates(filtered)),
              (std::vector<std::string>{"I", "B", "D", "A", "E", "G", "F"}));
    // Without I, the powvideo Hd 1080 link leads; C is still left out.
    EXPECT_EQ(names(orderFilmCandidates({filtered[0], filtered[1], filtered[2], filtered[3], filtered[4]})),
              (std::vector<std::string>{"B", "D", "A", "E"}));
}

TEST(LinkChoice, EpisodeOrderByHostOnlyKeepingStoredOrder) {
    const Candidates filtered{
        link("p1080", "powvideo", "Hd 1080"), link("oRip", "openload", "RIP"), link("other", "vidoza", "Hd 1080"),
        link("o720", "openload", "Hd 720"), link("pRip", "powvideo", "RIP"),
    };
    // Quality plays no part: the openload links come first in stored order (oRip, o720), then the
    // powvideo ones (p1080, pRip); the vidoza link is dropped.
    EXPECT_EQ(names(orderEpisodeCandidates(filtered)),
              (std::vector<std::string>{"oRip", "o720", "p1080", "pRip"}));
    // The same links stored in another order give another order.
    EXPECT_EQ(names(orderEpisodeCandidates({filtered[3], filtered[1], filtered[4], filtered[0]})),
              (std::vector<std::string>{"o720", "oRip", "pRip", "p1080"}));
    // A list holding only a link from another host gives an empty result, not the link.
    EXPECT_TRUE(orderEpisodeCandidates({filtered[2]}).empty());
}
