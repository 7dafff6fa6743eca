/*
 * Tests what start-up does with its two stores, the SQLite database and the JSON defaults file. It
 * covers stores that are damaged, belong to another program, are not regular files, come from a
 * newer version, cannot be written, or are held by another instance, and it checks the permissions
 * of everything the app writes. Each test points TREVANTO_DATABASE_FILE, TREVANTO_DATA_DIR and the
 * defaults file into a private folder, calls launch(), then inspects the alert on top, the root
 * screen, and files renamed with ".damaged-". TearDown restores the environment and the defaults
 * file, then deletes the folder. The flock test runs its second instance as a child process of
 * this same binary.
 */
#include "ChildTest.h"
#include "FlockFailure.h"
#include "PlantedFifo.h"
#include "PlantedSocket.h"
#include "ShellTest.h"
#include "TestFiles.h"

#include "FakePictures.h"
#include "model/Media.h"
#include "platform/db/CleanClose.h"
#include "platform/db/DamageNote.h"
#include "platform/db/Sqlite.h"
#include "platform/net/downloads/BackgroundSession.h"
#include "platform/net/cookies/CookieStorage.h"
#include "platform/ui/controls/ImageLoader.h"
#include "platform/ui/controls/ImageView.h"
#include "screens/AppDelegate.h"
#include "screens/LoginController.h"
#include "screens/MainStoryboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

using testkit::fileBytes;
using testkit::writeBytes;

// Plain substring test, used for alert texts and file names.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class StoresAtLaunch : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Tests point UserDefaults at their own file. The previous file is kept so TearDown can
        // point it back.
        previousDefaults = UserDefaults::standard().file();
        dataFolder = std::getenv("TREVANTO_DATA_DIR");
        folder = dataFolder / "stores-at-launch";
        // Emptied first, so files left by an earlier run cannot be counted as set aside.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The base TearDown runs first and destroys the window while the test's environment is
        // still in place.
        ShellTest::TearDown();
        UserDefaults::standard().setFile(previousDefaults);
        unsetenv("TREVANTO_DATABASE_FILE");
        setenv("TREVANTO_DATA_DIR", dataFolder.c_str(), 1);
        fs::remove_all(folder);
    }

    // Starts the app as main() does: the storyboard's first screen, then the launch sequence.
    bool launch(AppDelegate& delegate) {
        delegate.setWindow(window.get());
        // When willFinishLaunching refuses, no root screen is built and launch() returns false.
        // The error tests check for exactly that.
        if (!delegate.willFinishLaunching(ui::Application::shared())) return false;
        window->setRootViewController(ui::Storyboard::named("Main").instantiateInitialViewController());
        return delegate.didFinishLaunching(ui::Application::shared());
    }

    // The files in the test's folder set aside as damaged.
    std::vector<fs::path> setAside() const {
        std::vector<fs::path> aside;
        // Only direct children of the folder are checked, and a file counts when ".damaged-"
        // appears anywhere in its name.
        for (const auto& entry : fs::directory_iterator(folder))
            if (contains(entry.path().filename().string(), ".damaged-")) aside.push_back(entry.path());
        return aside;
    }

    std::string previousDefaults;
    fs::path dataFolder;
    fs::path folder;
};

}  // namespace

// The database keeps a valid SQLite header but has junk after it, and the defaults file is cut off
// mid-string. Both must be set aside with their bytes unchanged, behind a single alert with one
// button that names both paths. Both stores must then work, and the next launch must stay silent.
TEST_F(StoresAtLaunch, DamagedStoresAreSetAsideTheAppStartsAndTheUserIsToldOnce) {
    const fs::path databasePath = folder / "default.sqlite";
    setenv("TREVANTO_DATABASE_FILE", databasePath.c_str(), 1);
    // "SQLite format 3" plus a NUL is the 16-byte SQLite file header, so the file looks like a
    // database until its pages are read.
    const std::string garbledDatabase = "SQLite format 3" + std::string(1, '\0') + std::string(3000, 'x');
    writeBytes(databasePath, garbledDatabase);
    const fs::path defaultsPath = folder / "defaults.json";
    const std::string cutDefaults = R"({"logged": true, "language": "e)";
    writeBytes(defaultsPath, cutDefaults);
    UserDefaults::standard().setFile(defaultsPath.string());

    AppDelegate delegate;
    ASSERT_TRUE(launch(delegate));
    ASSERT_TRUE(testkit::waitUntil([] { return topAlert() != nullptr; }));
    auto alert = topAlert();
    const auto aside = setAside();
    ASSERT_EQ(aside.size(), 2u);
    for (const auto& path : aside) {
        SCOPED_TRACE(path.string());
        EXPECT_TRUE(contains(alert->subtitle(), path.string())) << alert->subtitle();
        // The set-aside database still has "sqlite" in its name, which tells the two copies apart.
        EXPECT_EQ(fileBytes(path), contains(path.filename().string(), "sqlite") ? garbledDatabase : cutDefaults);
    }
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"\u00a1De acuerdo!"}));
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);

    // "logged" went with the damaged settings: the login screen is up.
    auto* login = dynamic_cast<LoginController*>(window->rootViewController());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(testkit::waitUntil([&] { return !login->captchaImage->image().isNull(); }));

    // Both stores work: a title is stored and read back, a setting is saved to a new file.
    std::string error;
    // Opening with no configuration must reach the same path and give a new, writable database.
    auto database = db::Database::open(&error);
    ASSERT_TRUE(database) << error;
    EXPECT_EQ(database->path(), databasePath.string());
    auto media = std::make_shared<Media>();
    media->setId("nuevo");
    media->setTitle("Vuelve desde la web");
    ASSERT_TRUE(database->write([&] { database->add(media); }, &error)) << error;
    EXPECT_EQ(database->object<Media>("nuevo")->title(), "Vuelve desde la web");
    UserDefaults::standard().set("language", "es");
    // setFile re-reads the file that set() just wrote. A "loaded" outcome shows the new defaults
    // file is valid.
    UserDefaults::standard().setFile(defaultsPath.string());
    EXPECT_EQ(UserDefaults::standard().loadReport().outcome, UserDefaults::LoadReport::Outcome::loaded);
    EXPECT_EQ(UserDefaults::standard().string("language"), "es");
    ASSERT_TRUE(alert->pressButton("\u00a1De acuerdo!"));
    testkit::pumpFor(std::chrono::milliseconds(20));

    // The next start finds both sound and says nothing.
    AppDelegate next;
    ASSERT_TRUE(launch(next));
    testkit::pumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(topAlert(), nullptr);
    login = dynamic_cast<LoginController*>(window->rootViewController());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(testkit::waitUntil([&] { return !login->captchaImage->image().isNull(); }));
    // Set-aside copies are kept; the second start neither deletes nor renames them.
    for (const auto& path : aside) EXPECT_TRUE(fs::exists(path));
}

// A file damaged under an open handle and then closed cleanly: the record of that close would
// have every later launch leave the check out. The launch runs the check in the background after
// its first frame; the next launch sets the file aside and tells the user as for any damaged file.
TEST_F(StoresAtLaunch, AFileACleanCloseVouchedForIsCheckedAfterTheFirstFrameAndSetAsideAtTheNextLaunch) {
    const fs::path databasePath = folder / "default.sqlite";
    setenv("TREVANTO_DATABASE_FILE", databasePath.c_str(), 1);
    configureCatalogueDatabase();
    {
        std::string error;
        auto database = db::Database::open(db::Database::defaultConfiguration(), &error);
        ASSERT_TRUE(database) << error;
        ASSERT_TRUE(database->write([&] {
            // 400 rows with 200-character titles fill many 4096-byte pages, so half of the file is
            // sure to hold table data.
            for (int i = 0; i < 400; ++i) {
                auto media = std::make_shared<Media>();
                media->setId(std::string("t").append(std::to_string(i)));
                media->setTitle(std::string(200, static_cast<char>('a' + i % 26)));
                database->add(media);
            }
        }, &error)) << error;
        // The checkpoint moves the WAL into the main file, so overwriting that file really damages
        // the stored rows.
        ASSERT_TRUE(database->checkpoint(&error)) << error;
        std::string bytes = fileBytes(databasePath);
        // The second half of the pages, where the titles' rows lie.
        for (std::size_t i = bytes.size() / 4096 / 2 * 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
        std::FILE* file = std::fopen(databasePath.c_str(), "r+b");
        ASSERT_TRUE(file);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    // The clean close has been recorded, so the start-up check for this file is skipped and the
    // background check must find the damage.
    ASSERT_TRUE(db::cleanclose::closedCleanly(databasePath.string()));

    AppDelegate delegate;
    ASSERT_TRUE(launch(delegate));
    // Shows the window again so a frame is drawn; the background check runs only after that.
    window->makeKeyAndVisible();
    ASSERT_TRUE(testkit::waitUntil([&] { return db::damage::noted(databasePath.string()).has_value(); },
                                   std::chrono::seconds(30)));
    // The damage is noted in this run, but the file stays where it is until the next launch.
    EXPECT_TRUE(setAside().empty());
    // The user hears of it at once, not only at the next launch.
    ASSERT_TRUE(testkit::waitUntil([] { return topAlert() != nullptr; }));
    EXPECT_EQ(topAlert()->subtitle(), "Los datos guardados est\u00e1n da\u00f1ados. Se apartar\u00e1n la pr\u00f3xima "
                                      "vez que abras la aplicaci\u00f3n y se cargar\u00e1n de nuevo desde la web.");
    topAlert()->hideView();
    ASSERT_TRUE(testkit::waitUntil([] { return topAlert() == nullptr; }));

    AppDelegate next;
    ASSERT_TRUE(launch(next));
    ASSERT_TRUE(testkit::waitUntil([] { return topAlert() != nullptr; }));
    // The file with its -wal and -shm.
    const auto aside = setAside();
    // The database goes aside together with its -wal and -shm files. The main file is the one with
    // neither suffix.
    const auto file = std::find_if(aside.begin(), aside.end(), [](const fs::path& path) {
        const std::string name = path.filename().string();
        return !contains(name, "-wal") && !contains(name, "-shm");
    });
    ASSERT_NE(file, aside.end());
    EXPECT_EQ(topAlert()->subtitle(), "Los datos guardados estaban da\u00f1ados y se han apartado en " + file->string() +
                                          ". Se cargar\u00e1n de nuevo desde la web.");
    // Once the file is set aside, the damage note is cleared.
    EXPECT_FALSE(db::damage::noted(databasePath.string()).has_value());
}

// A regular file stands where the data folder should be. Start-up must fail with an "Error" alert
// that names the path and has a single "Salir" button. It must not show the login screen, must not
// become the push delegate, and must leave the blocking file untouched.
TEST_F(StoresAtLaunch, ADataFolderThatCannotBeWrittenEndsStartUpNamingIt) {
    const fs::path blocked = folder / "blocked";
    writeBytes(blocked, "a file where the data folder should be");
    setenv("TREVANTO_DATABASE_FILE", (blocked / "default.sqlite").c_str(), 1);

    AppDelegate delegate;
    EXPECT_FALSE(launch(delegate));
    ASSERT_TRUE(testkit::waitUntil([] { return topAlert() != nullptr; }));
    auto alert = topAlert();
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_TRUE(contains(alert->subtitle(), blocked.string())) << alert->subtitle();
    // The app speaks to the user as "tú".
    EXPECT_TRUE(contains(alert->subtitle(), "Comprueba la carpeta y vuelve a abrir la aplicación.")) << alert->subtitle();
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Salir"}));
    // Nothing else started: no login screen, no push client taken over.
    EXPECT_EQ(dynamic_cast<LoginController*>(window->rootViewController()), nullptr);
    EXPECT_NE(window->rootViewController(), nullptr);
    EXPECT_NE(services::PushMessaging::shared().delegate(), &delegate);
    EXPECT_EQ(fileBytes(blocked), "a file where the data folder should be");
}

TEST_F(StoresAtLaunch, WhatIsNoStoreOfTheAppIsSetAsideTheAppStartsAndTheUserIsTold) {
    const fs::path databasePath = folder / "default.sqlite";
    const fs::path defaultsPath = folder / "defaults.json";
    setenv("TREVANTO_DATABASE_FILE", databasePath.c_str(), 1);
    struct Case {
        const char* what;
        fs::file_type planted;  // in place of both stores; a regular file: another program's database
        const char* toldText;   // what the alert says of the database
    };
    const Case cases[] = {
        {"FIFOs in place of both stores", fs::file_type::fifo, "Los datos guardados"},
        {"sockets in place of both stores", fs::file_type::socket, "Los datos guardados"},
        {"another program's database", fs::file_type::regular, "no es una base de datos de esta aplicación"},
    };
    // FIFOs and sockets take the place of both stores and must both be set aside as they are.
    // Another program's SQLite database is the only store set aside in the third case, because its
    // defaults file is valid JSON.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied before each case, so only this case's planted entries are present.
        for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
        std::optional<testkit::PlantedFifo> databaseFifo, defaultsFifo;
        std::string theirs;
        // noFiles is true for FIFO and socket cases, where both stores go aside.
        const bool noFiles = c.planted != fs::file_type::regular;
        if (c.planted == fs::file_type::fifo) {
            databaseFifo.emplace(databasePath);
            defaultsFifo.emplace(defaultsPath);
        } else if (c.planted == fs::file_type::socket) {
            ASSERT_TRUE(testkit::plantSocket(databasePath));
            ASSERT_TRUE(testkit::plantSocket(defaultsPath));
        } else {
            std::string error;
            // A genuine SQLite database whose Media table differs from the app's. Its bytes are
            // saved so the set-aside copy can be compared.
            auto connection = db::sqlite::Connection::open(databasePath.string(), &error);
            ASSERT_TRUE(connection) << error;
            connection->exec("CREATE TABLE Media (id INTEGER PRIMARY KEY, path TEXT);"
                             "INSERT INTO Media (path) VALUES ('/music/a.flac');");
            connection.reset();
            theirs = fileBytes(databasePath);
            writeBytes(defaultsPath, R"({"language": "es"})");
        }
        UserDefaults::standard().setFile(defaultsPath.string());

        AppDelegate delegate;
        ASSERT_TRUE(launch(delegate));
        ASSERT_TRUE(testkit::waitUntil([] { return topAlert() != nullptr; }));
        auto alert = topAlert();
        EXPECT_TRUE(contains(alert->subtitle(), c.toldText)) << alert->subtitle();
        const auto aside = setAside();
        ASSERT_EQ(aside.size(), noFiles ? 2u : 1u);
        for (const auto& path : aside) {
            EXPECT_TRUE(contains(alert->subtitle(), path.string())) << alert->subtitle();
            if (noFiles) {
                // symlink_status reads the type of the set-aside entry itself, so a FIFO or socket
                // is checked without being opened.
                EXPECT_EQ(fs::symlink_status(path).type(), c.planted);
            } else {
                EXPECT_EQ(fileBytes(path), theirs);
            }
        }
        if (databaseFifo) {
            EXPECT_FALSE(databaseFifo->released()) << "start-up waited on the database FIFO";
        }
        if (defaultsFifo) {
            EXPECT_FALSE(defaultsFifo->released()) << "start-up waited on the defaults FIFO";
        }
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"\u00a1De acuerdo!"}));
        EXPECT_NE(dynamic_cast<LoginController*>(window->rootViewController()), nullptr);

        // The app's own database takes the place.
        std::string error;
        // The app's own database must be creatable and writable at the freed path.
        auto database = db::Database::open(&error);
        ASSERT_TRUE(database) << error;
        auto media = std::make_shared<Media>();
        media->setId("nuevo");
        ASSERT_TRUE(database->write([&] { database->add(media); }, &error)) << error;
        database.reset();
        // The alert is dismissed before the next case, so topAlert() finds that case's alert and
        // not this one.
        ASSERT_TRUE(alert->pressButton("\u00a1De acuerdo!"));
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
}

// A database whose user_version is above what the app knows must stop start-up with an "Error"
// alert that names the path. The file must be left byte for byte as it was, and nothing set aside.
TEST_F(StoresAtLaunch, ADatabaseOfANewerVersionEndsStartUpAndIsLeftAsItIs) {
    const fs::path databasePath = folder / "default.sqlite";
    setenv("TREVANTO_DATABASE_FILE", databasePath.c_str(), 1);
    {
        auto configuration = catalogueDatabaseConfiguration();
        configuration.path = databasePath.string();
        std::string error;
        auto database = db::Database::open(configuration, &error);
        ASSERT_TRUE(database) << error;
        auto media = std::make_shared<Media>();
        media->setId("guardado");
        ASSERT_TRUE(database->write([&] { database->add(media); }, &error)) << error;
    }
    {
        std::string error;
        auto connection = db::sqlite::Connection::open(databasePath.string(), &error);
        ASSERT_TRUE(connection) << error;
        // Changes only the header's user_version field; the stored row stays.
        connection->exec("PRAGMA user_version = 99");
    }
    // With no -wal file, the main file holds everything, so comparing its bytes covers the whole
    // database.
    ASSERT_FALSE(fs::exists(databasePath.string() + "-wal"));
    const std::string newer = fileBytes(databasePath);

    AppDelegate delegate;
    EXPECT_FALSE(launch(delegate));
    ASSERT_TRUE(testkit::waitUntil([] { return topAlert() != nullptr; }));
    auto alert = topAlert();
    EXPECT_EQ(alert->title(), "Error");
    EXPECT_TRUE(contains(alert->subtitle(), databasePath.string())) << alert->subtitle();
    EXPECT_TRUE(contains(alert->subtitle(), "Abre la aplicación con la versión más reciente.")) << alert->subtitle();
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Salir"}));
    EXPECT_EQ(dynamic_cast<LoginController*>(window->rootViewController()), nullptr);
    EXPECT_NE(services::PushMessaging::shared().delegate(), &delegate);
    // Gives any late write a moment to happen before the bytes are compared.
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(fileBytes(databasePath), newer);
    EXPECT_TRUE(setAside().empty());
}

namespace {

// Hands every address the same small picture, at once.
class OnePicture : public ui::ImageFetcher {
public:
    // Builds a 4×4 red PNG and calls the completion synchronously, with no network.
    void fetch(const std::string&, std::function<void(std::optional<QByteArray>)> completion) override {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        completion(QByteArray::fromStdString(testkit::pngBytes(image)));
    }
};

// A delegate with every callback left at its default.
class NoReports : public net::BackgroundSessionDelegate {};

}  // namespace

// Under umask 022, a data folder the app creates and an existing one set to 0755 must both end up
// 0700. Every file the app writes, including the database and its journals, a download session's
// journal, and the image cache, must be 0600.
TEST_F(StoresAtLaunch, TheDataFolderAndEverythingTheAppPutsInItAreTheUsersAlone) {
    // What a usual umask lets through.
    struct UsualUmask {
        // The umask is set to 022 and restored when usual goes out of scope, even if an assertion
        // ends the test early.
        mode_t previous = ::umask(022);
        ~UsualUmask() { ::umask(previous); }
    } usual;
    const fs::path old = folder / "old";
    fs::create_directories(old);
    // replace sets exactly 0755, whatever umask was in force when the folder was created.
    fs::permissions(old, fs::perms(0755), fs::perm_options::replace);
    const fs::path fresh = folder / "new" / "trevanto";
    for (const fs::path& data : {fresh, old}) {
        SCOPED_TRACE(data.string());
        setenv("TREVANTO_DATA_DIR", data.c_str(), 1);
        AppDelegate delegate;
        ASSERT_TRUE(launch(delegate));
        // The database, its journal files, a download session's journal and the image cache.
        std::string error;
        auto database = db::Database::open(&error);
        ASSERT_TRUE(database) << error;
        EXPECT_EQ(database->path(), (data / "default.sqlite").string());
        auto media = std::make_shared<Media>();
        media->setId("privado");
        ASSERT_TRUE(database->write([&] { database->add(media); }, &error)) << error;
        NoReports reports;
        auto session = std::make_unique<net::BackgroundSession>(net::BackgroundSessionConfiguration::background("modes"), reports);
        ui::ImageLoader loader;
        loader.setFetcher(std::make_shared<OnePicture>());
        ui::ImageView view(ui::Rect(0, 0, 4, 4));
        bool shown = false;
        loader.setImage(view, "https://pictures.test/a.png", {}, [&](bool ok) { shown = ok; });
        ASSERT_TRUE(testkit::waitUntil([&] { return shown; }));
        // Waits until the image cache directory holds a file, so its entries are included in the
        // permission walk.
        ASSERT_TRUE(testkit::waitUntil([&] { return fs::exists(loader.diskCacheDirectory()) && !fs::is_empty(loader.diskCacheDirectory()); }));

        EXPECT_EQ(fs::status(data).permissions(), fs::perms::owner_all);
        std::vector<std::string> seen;
        for (const auto& entry : fs::recursive_directory_iterator(data)) {
            const fs::path name = fs::relative(entry.path(), data);
            seen.push_back(name.string());
            if (entry.is_directory()) EXPECT_EQ(entry.status().permissions(), fs::perms::owner_all) << name;
            else EXPECT_EQ(entry.status().permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;
        }
        // The expected paths are relative to the data folder, so the walk must actually reach each
        // of them.
        for (const char* expected : {"default.sqlite", "default.sqlite-wal", "default.sqlite-shm", "BackgroundSessions",
                                     "BackgroundSessions/modes/journal.sqlite", "ImageCache"})
            EXPECT_NE(std::find(seen.begin(), seen.end(), expected), seen.end()) << expected;
        // Closes the session and the database before the next folder is tried.
        session.reset();
        database.reset();
    }
}

// A second instance on a file system where flock fails: while the first keeps the data folder
// (whether it could lock or not), the second ends before it opens the settings or the database,
// which would set both aside here as damaged; once the first is gone, it starts and does.
TEST_F(StoresAtLaunch, ASecondInstanceWhereLocksFailOpensNeitherTheSettingsNorTheDatabase) {
    // Two runs: one where the first instance can lock normally, and one where FlockFails makes
    // locking fail in this process as well.
    for (const bool firstLocks : {true, false}) {
        SCOPED_TRACE(firstLocks ? "the first instance locks" : "neither instance can lock");
        const fs::path data = folder / (firstLocks ? "first-locks" : "no-locks");
        fs::create_directories(data);
        const std::string garbledDatabase = "SQLite format 3" + std::string(1, '\0') + std::string(3000, 'x');
        const std::string cutDefaults = R"({"logged": true, "language": "e)";
        writeBytes(data / "default.sqlite", garbledDatabase);
        writeBytes(data / "defaults.json", cutDefaults);
        // Runs StoresAtLaunchChild.Launch in a separate process with flock made to fail, the
        // folder to use, and the outcome to expect, with a two-minute limit.
        auto start = [&](const char* expect) {
            return testkit::runChildTest("StoresAtLaunchChild.Launch",
                                         {{testkit::kFlockFailsVariable, "1"},
                                          {"TESTKIT_LAUNCH_FOLDER", data.string()},
                                          {"TESTKIT_EXPECT", expect}},
                                         std::chrono::minutes(2));
        };
        std::vector<std::string> names;
        // Sorted, so the listing can be compared with a fixed list.
        auto listed = [&] {
            names.clear();
            for (const auto& entry : fs::directory_iterator(data)) names.push_back(entry.path().filename().string());
            std::sort(names.begin(), names.end());
            return names;
        };
        {
            std::optional<testkit::FlockFails> noLocks;
            // noLocks lives only for this scope; once the scope ends, locking works in this
            // process again.
            if (!firstLocks) noLocks.emplace();
            // The first instance: the one that keeps the folder's cookie file.
            net::CookieStorage first((data / "cookies.json").string());
            ASSERT_FALSE(first.fileHeldElsewhere());
            const testkit::ChildEnd second = start("ends");
            ASSERT_TRUE(second.ended);
            EXPECT_EQ(second.exitStatus, 0) << second.output;
            // The child ended without touching either store: the garbled bytes remain, and no
            // set-aside copies appear.
            EXPECT_EQ(fileBytes(data / "default.sqlite"), garbledDatabase);
            EXPECT_EQ(fileBytes(data / "defaults.json"), cutDefaults);
            EXPECT_EQ(listed(), (std::vector<std::string>{"cookies.json.lock", "default.sqlite", "defaults.json"}));
        }
        // The first instance is gone now, so the child starts, opens both stores, and sets both
        // aside, giving two ".damaged-" names.
        const testkit::ChildEnd alone = start("starts");
        ASSERT_TRUE(alone.ended);
        EXPECT_EQ(alone.exitStatus, 0) << alone.output;
        const auto after = listed();
        EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const std::string& name) { return contains(name, ".damaged-"); }), 2)
            << ::testing::PrintToString(after);
    }
}

// The second instance of the test above, in a process of its own: it starts as main() starts the
// app, on the data folder it is given.
TEST(StoresAtLaunchChild, Launch) {
    const char* data = std::getenv("TESTKIT_LAUNCH_FOLDER");
    // The test skips when the folder variable is unset, so only the parent test actually runs it.
    if (!data) GTEST_SKIP() << "run by StoresAtLaunch.ASecondInstanceWhereLocksFailOpensNeitherTheSettingsNorTheDatabase";
    // "ends" means the child must refuse to start; any other value means it must start.
    const bool ends = std::string(std::getenv("TESTKIT_EXPECT")) == "ends";
    setenv("TREVANTO_DATA_DIR", data, 1);
    // Points the defaults file into the given folder, where the parent planted the cut defaults.
    setenv("TREVANTO_DEFAULTS_FILE", (fs::path(data) / "defaults.json").c_str(), 1);
    registerMainStoryboard();
    auto window = std::make_unique<ui::Window>();
    AppDelegate delegate;
    delegate.setWindow(window.get());
    ui::Application& application = ui::Application::shared();
    // When the child ends, willFinishLaunching must refuse before the root screen is built.
    const bool starts = delegate.willFinishLaunching(application);
    ASSERT_EQ(starts, !ends);
    if (starts) {
        window->setRootViewController(ui::Storyboard::named("Main").instantiateInitialViewController());
        EXPECT_TRUE(delegate.didFinishLaunching(application));
    }
    ASSERT_TRUE(testkit::waitUntil([] { return !ui::AlertView::visibleAlerts().empty(); }));
    const auto alert = ui::AlertView::visibleAlerts().back();
    // Only the refusing instance's alert may contain "ya está abierta". The starting instance's
    // alert is the one about set-aside stores.
    EXPECT_EQ(contains(alert->subtitle(), "ya está abierta"), ends) << alert->subtitle();
    if (ends) {
        EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Salir"}));
    }
    alert->hideView();
    window.reset();
}
