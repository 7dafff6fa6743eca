/*
 * Maps the catalogue's type and section to the raw texts used in stored status keys and at the
 * media API, reads them back from text, and builds a catalogue page's status key and site address.
 * The FromRaw lookups walk every enum value and compare its raw text, so they invert rawValue
 * exactly and give nothing for any other text. catalogPageAddress picks one of six section
 * addresses from the shared page definitions and appends the page number.
 */
#include "site/CatalogType.h"

#include "site/PageDefinition.h"

std::string_view rawValue(CatalogType type) {
    switch (type) {
        case CatalogType::serie: return "Series";
        case CatalogType::peli: return "Pelis";
    }
    // Reached only for a value outside the enum's cases; the empty text matches no real raw value
    // in the lookups below.
    return {};
}

std::string_view rawValue(CatalogSection section) {
    switch (section) {
        case CatalogSection::masVistos: return "MasVistas";
        case CatalogSection::novedades: return "Novedades";
        case CatalogSection::todo: return "Todo";
    }
    return {};
}

std::optional<CatalogType> catalogTypeFromRaw(std::string_view text) {
    for (auto type : {CatalogType::serie, CatalogType::peli}) {
        if (rawValue(type) == text) return type;
    }
    return std::nullopt;
}

std::optional<CatalogSection> catalogSectionFromRaw(std::string_view text) {
    for (auto section : {CatalogSection::masVistos, CatalogSection::novedades, CatalogSection::todo}) {
        if (rawValue(section) == text) return section;
    }
    return std::nullopt;
}

// Goes through the raw text, so it always agrees with rawValue.
bool isSerie(CatalogType type) { return rawValue(type) == "Series"; }

std::string catalogStatusKey(CatalogType type, CatalogSection section) {
    std::string key = "Catalogo";
    key += rawValue(type);
    key += rawValue(section);
    return key;
}

std::string catalogPageAddress(CatalogType type, CatalogSection section, int page) {
    const PageDefinition& pages = PageDefinition::shared();
    const std::string* address = nullptr;
    if (type == CatalogType::serie) {
        switch (section) {
            case CatalogSection::masVistos: address = &pages.catalogoSeriesMasVistas; break;
            case CatalogSection::novedades: address = &pages.catalogoSeriesNovedades; break;
            case CatalogSection::todo: address = &pages.catalogoSeriesTodas; break;
        }
    } else {
        switch (section) {
            case CatalogSection::masVistos: address = &pages.catalogoMasVistas; break;
            case CatalogSection::novedades: address = &pages.catalogoNovedades; break;
            case CatalogSection::todo: address = &pages.catalogoTodas; break;
        }
    }
    // baseURL is used only when the section is outside its cases. Page 2 of the series' Novedades
    // section gives catalogoSeriesNovedades + "/2".
    return (address ? *address : pages.baseURL) + "/" + std::to_string(page);
}
