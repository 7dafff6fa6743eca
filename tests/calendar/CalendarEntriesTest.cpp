/*
 * Checks the calendar's text helpers: slugs from series addresses, series names from episode
 * titles, day keys and the day an instant starts on, the palette's wraparound, hex parsing, and
 * colours said in words.
 */
#include "screens/CalendarEntries.h"

#include <gtest/gtest.h>

namespace {

TEST(CalendarEntries, SlugsAndSeriesNamesComeFromTheAddressAndTheTitle) {
    struct Case {
        std::string url;
        std::string slug;
    };
    // A trailing slash is expected to give an empty slug, and a text with no slash to be its own
    // slug.
    for (const Case& c : {Case{"https://site.example/serie/reino-de-ceniza", "reino-de-ceniza"},
                          Case{"/serie/umbra/", ""}, Case{"", ""}, Case{"sin-barra", "sin-barra"}}) {
        EXPECT_EQ(calendar::slugFromUrl(c.url), c.slug) << c.url;
    }
    struct Name {
        std::string title;
        std::string name;
    };
    // Only a trailing season-by-episode token is cut; inner double spaces stay, and a title
    // without the token gives an empty name.
    for (const Name& c : {Name{"Reino de Ceniza 7x01", "Reino de Ceniza"}, Name{"Umbra", ""}, Name{"", ""},
                          Name{"La Oficina Norte 2x03", "La Oficina Norte"}, Name{"Dos  blancos 1x1", "Dos  blancos"}}) {
        EXPECT_EQ(calendar::seriesNameFromTitle(c.title), c.name) << c.title;
    }
}

TEST(CalendarEntries, DayKeysUseTheCalendarYear) {
    // 30 December 2024 lies in the first week of 2025.
    EXPECT_EQ(calendar::dayKey(QDate(2024, 12, 30)), "30 12 2024");
    EXPECT_EQ(calendar::dayKey(QDate(2027, 1, 1)), "01 01 2027");  // and 1 January 2027 in 2026's last week
    // The time zone decides which calendar day an instant falls on.
    const QTimeZone madrid("Europe/Madrid");
    // 23:30 UTC on 31 December is already 1 January in Madrid.
    const std::int64_t lateNight = QDateTime(QDate(2026, 12, 31), QTime(23, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    EXPECT_EQ(calendar::dayOfStart(lateNight, madrid), QDate(2027, 1, 1));
    EXPECT_EQ(calendar::dayOfStart(lateNight, QTimeZone::utc()), QDate(2026, 12, 31));
}

TEST(CalendarEntries, PaletteWrapsAndDotColoursReadTheHexDigits) {
    EXPECT_EQ(calendar::palette().size(), 16u);
    // Indices wrap over the 16 entries: 16 gives entry 0's colour again, and 33 reduces to entry
    // 1.
    EXPECT_EQ(calendar::paletteColor(0), "#F44336");
    EXPECT_EQ(calendar::paletteColor(15), "#000000");
    EXPECT_EQ(calendar::paletteColor(16), "#F44336");
    EXPECT_EQ(calendar::paletteColor(33), "#607D8B");
    EXPECT_EQ(calendar::dotColor("#F44336"), QColor(0xF4, 0x43, 0x36));
    // The three-digit hex form is accepted as well.
    EXPECT_EQ(calendar::dotColor("#000"), QColor(0, 0, 0));
}

}  // namespace

// A legend's dot is said by its colour's name, the shade when it is dark or light.
TEST(CalendarEntries, ADotsColourIsSaidInWords) {
    const struct {
        const char* hex;
        const char* said;
    } colours[] = {{"#FF0000", "rojo"},     {"#FF8C00", "naranja"},  {"#FFE600", "amarillo"},   {"#00A000", "verde"},
                   {"#00BFC0", "turquesa"}, {"#1E40FF", "azul"},     {"#8020C0", "morado"},     {"#FF40A0", "rosa"},
                   {"#808080", "gris"},     {"#000000", "negro"},    {"#FFFFFF", "blanco"},     {"#00205A", "azul oscuro"},
                   {"#A0FFA0", "verde claro"}};
    // Each case goes through dotColor first, so both parsing and naming must agree.
    for (const auto& colour : colours)
        EXPECT_EQ(calendar::colorWords(calendar::dotColor(colour.hex)), colour.said) << colour.hex;
}
