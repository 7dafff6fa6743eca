#pragma once

#include "platform/db/Configuration.h"

#include <cstdint>

// The schema version of the catalogue model in the database file.
inline constexpr std::uint64_t catalogueSchemaVersion = 7;

// The mark of the app's catalogue databases in their header (PRAGMA application_id): "Trvt".
inline constexpr std::uint32_t catalogueApplicationId = 0x54727674;

// The default file at the catalogue's schema version and with the app's mark, with its
// migration steps and the model types, whose tables every open makes sure of. Steps by the
// version a file is at: before 7, the catalogue pages and user lists are built from the
// titles' status (fillStoredListsFromStatus).
db::Configuration catalogueDatabaseConfiguration();

// Makes that the configuration every Database::open() uses (start-up does this first).
void configureCatalogueDatabase();
