#pragma once

#include "model/CatalogueDatabase.h"
#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

// A database file of its own for every test, opened with the catalogue configuration, and a
// handle on the test's (main) thread.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        const char* folder = std::getenv("TREVANTO_DATA_DIR");
        ASSERT_NE(folder, nullptr);
        auto configuration = catalogueDatabaseConfiguration();
        configuration.path =
            (std::filesystem::path(folder) / ("mediaapi-" + std::to_string(++counter) + ".sqlite")).string();
        db::Database::setDefaultConfiguration(configuration);
        std::string error;
        database = db::Database::open(&error);
        ASSERT_TRUE(database) << error;
    }

    template <class F> void write(F&& body) {
        std::string error;
        ASSERT_TRUE(database->write(std::forward<F>(body), &error)) << error;
    }

    // Stores a title as a list page would: no details yet.
    std::shared_ptr<Media> storeTitle(const std::string& id, const std::string& href, bool isSerie,
                                      const std::string& poster = "https://img.test/medium/p.jpg") {
        auto media = Media::initFromScrape(id, "Título " + id, "2019", poster, "7.5", href);
        media->setIsSerie(isSerie);
        write([&] { database->add(media); });
        return media;
    }

    std::shared_ptr<db::Database> database;
};
