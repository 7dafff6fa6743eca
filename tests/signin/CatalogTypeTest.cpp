/*
 * Checks the pure mapping functions of the catalogue: each of the six type and section pairs gives
 * one status key and one page address under the fake site's URL, and each raw value parses back to
 * the value it came from. The site's address is read once and put in front of every expected path.
 */
#include "FakeSite.h"

#include "site/CatalogType.h"

#include <gtest/gtest.h>

namespace {

// The six catalogue pages: their status key, the site's address and the raw texts.
TEST(CatalogType, KeysAndAddressesOfTheSixPages) {
    const std::string site = testkit::FakeSite::shared().url();
    struct Case {
        CatalogType type;
        CatalogSection section;
        std::string key;
        std::string path;
    };
    // Every case asks for page 2, so each expected address is the site, the case's path and "/2".
    for (const Case& c : {Case{CatalogType::serie, CatalogSection::masVistos, "CatalogoSeriesMasVistas", "/series/top"},
                          Case{CatalogType::serie, CatalogSection::novedades, "CatalogoSeriesNovedades", "/series/index"},
                          Case{CatalogType::serie, CatalogSection::todo, "CatalogoSeriesTodo", "/series/all"},
                          Case{CatalogType::peli, CatalogSection::masVistos, "CatalogoPelisMasVistas", "/pelis/top"},
                          Case{CatalogType::peli, CatalogSection::novedades, "CatalogoPelisNovedades", "/pelis/index"},
                          Case{CatalogType::peli, CatalogSection::todo, "CatalogoPelisTodo", "/pelis/all"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(catalogStatusKey(c.type, c.section), c.key);
        EXPECT_EQ(catalogPageAddress(c.type, c.section, 2), site + c.path + "/2");
        EXPECT_EQ(isSerie(c.type), c.type == CatalogType::serie);
        EXPECT_EQ(catalogTypeFromRaw(rawValue(c.type)), c.type);
        EXPECT_EQ(catalogSectionFromRaw(rawValue(c.section)), c.section);
    }
    // A negative page number is written into the address as it stands, and raw texts outside the
    // known set parse to nullopt rather than to a nearby value.
    EXPECT_EQ(catalogPageAddress(CatalogType::peli, CatalogSection::todo, -1), site + "/pelis/all/-1");
    EXPECT_EQ(catalogSectionFromRaw("Todas"), std::nullopt);
    EXPECT_EQ(catalogTypeFromRaw("series"), std::nullopt);
}

}  // namespace
