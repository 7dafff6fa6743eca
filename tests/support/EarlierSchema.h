#pragma once

#include "model/Artistas.h"
#include "model/Capitulo.h"
#include "model/CatalogueDatabase.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "platform/db/ObjectDatabase.h"

#include <string>

namespace testkit {

// The catalogue as the previous release stored it at `path` (schema 6: no stored pages or user
// lists, membership only in the titles' `status`), for tests of the upgrade.
inline db::Configuration earlierSchemaConfiguration(const std::string& path) {
    db::Configuration earlier;
    earlier.path = path;
    earlier.schemaVersion = 6;
    earlier.applicationId = catalogueApplicationId;
    earlier.objectTypes = {&Media::schema(),    &MediaDetails::schema(), &Temporada::schema(),
                           &Capitulo::schema(), &Enlace::schema(),       &Artistas::schema()};
    return earlier;
}

}  // namespace testkit
