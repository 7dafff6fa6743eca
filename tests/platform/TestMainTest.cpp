#include "model/CatalogueDatabase.h"
#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// Run only as the child of the test below: writes user defaults and the default database
// the way the app does, wherever the test main has put them.
TEST(TestMainProbe, WritesDefaultsAndTheDatabase) {
    if (!std::getenv("TREVANTO_TEST_PROBE")) GTEST_SKIP() << "runs as the child of TestMain.PrivateFolders...";
    UserDefaults::standard().set("logged", true);
    configureCatalogueDatabase();
    auto database = db::Database::open();
    ASSERT_TRUE(database);
    ASSERT_TRUE(database->write([&] { database->add(Media::initFromScrape("m1", "Uno", "", "", "", "")); }));
}

TEST(TestMain, PrivateFoldersWhateverTheEnvironmentSays) {
    // A developer's own settings: nothing may be written there.
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    const std::filesystem::path folder = own.path().toStdString();
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TREVANTO_DATA_DIR", own.path());
    environment.insert("TREVANTO_DEFAULTS_FILE", own.filePath("defaults.json"));
    environment.insert("TREVANTO_DATABASE_FILE", own.filePath("mine.sqlite"));
    environment.insert("TREVANTO_TEST_PROBE", "1");

    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=TestMainProbe.*"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const auto output = child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;  // the probe ran, not skipped
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}
