#pragma once

#include <optional>
#include <string>
#include <string_view>

// The catalogue tab's two choices: films or series, and the section of the site's catalogue.
enum class CatalogType { serie, peli };
enum class CatalogSection { masVistos, novedades, todo };

// "Series" / "Pelis".
std::string_view rawValue(CatalogType type);
// "MasVistas" / "Novedades" / "Todo".
std::string_view rawValue(CatalogSection section);
// The value whose raw text is `text`, nothing for any other text.
std::optional<CatalogType> catalogTypeFromRaw(std::string_view text);
std::optional<CatalogSection> catalogSectionFromRaw(std::string_view text);

// True for the series catalogue.
bool isSerie(CatalogType type);

// The catalogue status key of a page: "Catalogo" + type + section ("CatalogoPelisTodo"). Titles
// stored from a catalogue page carry it in their status; it also names the page at the media API.
std::string catalogStatusKey(CatalogType type, CatalogSection section);

// The site's address of one catalogue page: the section's address, "/" and the page number.
std::string catalogPageAddress(CatalogType type, CatalogSection section, int page);
