#pragma once

#include "model/CatalogueDatabase.h"
#include "platform/db/ObjectDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

// Gives every test a database file of its own in the private test folder, opened with the
// catalogue configuration, and a handle on the test's thread.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        const char* folder = std::getenv("TREVANTO_DATA_DIR");
        ASSERT_NE(folder, nullptr);
        path = (std::filesystem::path(folder) / ("db-" + std::to_string(++counter) + ".sqlite")).string();
        auto configuration = catalogueDatabaseConfiguration();
        configuration.path = path;
        db::Database::setDefaultConfiguration(configuration);
        std::string error;
        database = db::Database::open(&error);
        ASSERT_TRUE(database) << error;
    }

    // Runs `body` in a write transaction and expects it to commit.
    template <class F> void write(F&& body) {
        std::string error;
        ASSERT_TRUE(database->write(std::forward<F>(body), &error)) << error;
    }

    std::string path;
    std::shared_ptr<db::Database> database;
};
