#pragma once
// Catalogue database files for the tests of the launch's file check: the app's configuration for
// a file anywhere, and a file filled with titles through a handle closed on return.

#include "model/CatalogueDatabase.h"
#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace testkit {

// The app's configuration for the file at `path`; unmarked, that of the app before its files
// carried its mark.
inline db::Configuration catalogueConfigurationFor(const std::filesystem::path& path, bool marked = true) {
    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = path.string();
    if (!marked) configuration.applicationId = 0;
    return configuration;
}

// Stores `count` titles of 200 characters each in the catalogue database at `path` (made when
// it is not there); every handle is closed on return, a clean close.
inline void storeCatalogueTitles(const std::filesystem::path& path, int count, bool marked = true) {
    std::string error;
    auto database = db::Database::open(catalogueConfigurationFor(path, marked), &error);
    ASSERT_TRUE(database) << error;
    ASSERT_TRUE(database->write([&] {
        for (int i = 0; i < count; ++i) {
            auto media = std::make_shared<Media>();
            media->setId(std::string("t").append(std::to_string(i)));
            media->setTitle(std::string(200, static_cast<char>('a' + i % 26)));
            database->add(media);
        }
    }, &error)) << error;
}

}  // namespace testkit
