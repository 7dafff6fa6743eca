#include "model/CatalogueDatabase.h"

#include "platform/db/Database.h"

db::Configuration catalogueDatabaseConfiguration() {
    db::Configuration configuration;
    configuration.schemaVersion = catalogueSchemaVersion;
    configuration.migration = [](db::Database&, std::uint64_t) {};
    return configuration;
}

void configureCatalogueDatabase() { db::Database::setDefaultConfiguration(catalogueDatabaseConfiguration()); }
