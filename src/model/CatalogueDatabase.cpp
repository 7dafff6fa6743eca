/*
 * Builds the catalogue database configuration from the schema version, the application mark, one
 * migration step and the nine model schemas. It also installs that configuration as the default.
 */
#include "model/CatalogueDatabase.h"

#include "model/Artistas.h"
#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/ListaUsuario.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/PaginaCatalogo.h"
#include "model/PosicionReproduccion.h"
#include "model/StoredLists.h"
#include "model/Temporada.h"
#include "platform/db/Database.h"

db::Configuration catalogueDatabaseConfiguration() {
    db::Configuration configuration;
    configuration.schemaVersion = catalogueSchemaVersion;
    configuration.applicationId = catalogueApplicationId;
    // The migration is given the version the file was at. Only files below 7 have their stored
    // lists built from the titles' status; a file already at 7 skips the step.
    configuration.migration = [](db::Database& database, std::uint64_t oldVersion) {
        if (oldVersion < 7) fillStoredListsFromStatus(database);
    };
    // Each model type whose table an open must ensure; a type left out of this list gets no table.
    configuration.objectTypes = {&Media::schema(),    &MediaDetails::schema(),   &Temporada::schema(),
                                 &Capitulo::schema(), &Enlace::schema(),         &Artistas::schema(),
                                 &PaginaCatalogo::schema(), &ListaUsuario::schema(),
                                 &PosicionReproduccion::schema()};
    return configuration;
}

void configureCatalogueDatabase() { db::Database::setDefaultConfiguration(catalogueDatabaseConfiguration()); }
