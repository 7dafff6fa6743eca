#include "FileModesObeyed.h"

#include "model/CatalogueDatabase.h"
#include "model/Media.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/ObjectDatabase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Outcome = db::DatabaseFileCheck::Outcome;

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A folder of its own under the test program's private data folder, empty.
fs::path freshFolder(const std::string& name) {
    const fs::path folder = fs::path(std::getenv("TREVANTO_DATA_DIR")) / "database-file" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

db::Configuration configurationFor(const fs::path& path) {
    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = path.string();
    return configuration;
}

// Stores `count` titles in a new catalogue database at `path`; every handle is closed on return.
void storeTitles(const fs::path& path, int count) {
    std::string error;
    auto database = db::Database::open(configurationFor(path), &error);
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

std::size_t storedTitles(const fs::path& path) {
    std::string error;
    auto database = db::Database::open(configurationFor(path), &error);
    EXPECT_TRUE(database) << error;
    return database ? database->objects<Media>().count() : 0;
}

// Runs the check and gives the console lines it wrote.
db::DatabaseFileCheck checkCapturingConsole(const fs::path& path, std::vector<std::string>& lines) {
    testing::internal::CaptureStderr();
    auto check = db::checkDatabaseFile(path.string());
    const std::string text = testing::internal::GetCapturedStderr();
    lines.clear();
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
    }
    return check;
}

std::vector<fs::path> setAsideFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) found.push_back(entry.path());
    return found;
}

}  // namespace

TEST(DatabaseFile, ADamagedFileIsSetAsideAsItIsAndANewDatabaseWorks) {
    struct Damage {
        const char* what;
        std::string (*make)(const std::string& intact);
    };
    const std::vector<Damage> damages{
        {"garbage", [](const std::string&) {
             std::string bytes(8192, '\0');
             for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
             return bytes;
         }},
        {"cut short", [](const std::string& intact) { return intact.substr(0, intact.size() / 2 + 100); }},
        {"cut inside its header", [](const std::string& intact) { return intact.substr(0, 60); }},
        {"garbled pages", [](const std::string& intact) {
             std::string bytes = intact;
             for (std::size_t i = 4096 * 2; i < bytes.size() && i < 4096 * 4; ++i) bytes[i] = static_cast<char>(0xA5);
             return bytes;
         }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.what);
        const fs::path folder = freshFolder("damaged");
        const fs::path path = folder / "default.sqlite";
        storeTitles(path, 60);
        ASSERT_FALSE(fs::exists(path.string() + "-wal"));
        const std::string intact = fileBytes(path);
        ASSERT_GT(intact.size(), 4096u * 5);
        const std::string damaged = damage.make(intact);
        writeBytes(path, damaged);
        writeBytes(path.string() + "-wal", "stale journal");

        std::vector<std::string> lines;
        const auto check = checkCapturingConsole(path, lines);
        EXPECT_EQ(check.outcome, Outcome::setAside) << check.reason;
        EXPECT_FALSE(check.reason.empty());
        // The file and its journal files, moved together; nothing of them is left in place.
        EXPECT_EQ(fs::path(check.setAsidePath).parent_path(), folder);
        EXPECT_EQ(fileBytes(check.setAsidePath), damaged);
        EXPECT_EQ(fileBytes(check.setAsidePath + "-wal"), "stale journal");
        for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(path.string() + suffix)) << suffix;
        ASSERT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
        EXPECT_NE(lines[0].find(check.setAsidePath), std::string::npos) << lines[0];

        // A new database takes its place and works; the next start finds it sound.
        storeTitles(path, 3);
        EXPECT_EQ(storedTitles(path), 3u);
        EXPECT_EQ(db::checkDatabaseFile(path.string()).outcome, Outcome::ready);
        EXPECT_EQ(fileBytes(check.setAsidePath), damaged);
    }
}

TEST(DatabaseFile, ASoundOrMissingFileIsLeftAlone) {
    const fs::path folder = freshFolder("sound");
    const fs::path path = folder / "default.sqlite";
    std::vector<std::string> lines;
    EXPECT_EQ(checkCapturingConsole(path, lines).outcome, Outcome::ready);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(fs::exists(path));

    storeTitles(path, 60);
    const std::string intact = fileBytes(path);
    EXPECT_EQ(checkCapturingConsole(path, lines).outcome, Outcome::ready);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(fileBytes(path), intact);
    EXPECT_TRUE(setAsideFiles(folder).empty());
    EXPECT_EQ(storedTitles(path), 60u);
}

TEST(DatabaseFile, AFolderThatCannotBeWrittenIsNamed) {
    // A file where the folder should be, and a folder of mode 0500 (obeyed even by root).
    const fs::path base = freshFolder("unwritable");
    const fs::path blocked = base / "blocked";
    writeBytes(blocked, "a file, not a folder");
    const fs::path readOnly = base / "read-only";
    fs::create_directories(readOnly);
    ::chmod(readOnly.c_str(), 0500);
    for (const auto& folder : {blocked / "data", readOnly}) {
        SCOPED_TRACE(folder.string());
        std::vector<std::string> lines;
        db::DatabaseFileCheck check;
        {
            FileModesObeyed modes;
            ASSERT_TRUE(modes.active());
            check = checkCapturingConsole(folder / "default.sqlite", lines);
        }
        EXPECT_EQ(check.outcome, Outcome::folderNotWritable);
        EXPECT_EQ(check.folder, folder.string());
        EXPECT_FALSE(check.reason.empty());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(folder.string()), std::string::npos) << lines[0];
    }
    EXPECT_EQ(fileBytes(blocked), "a file, not a folder");
    EXPECT_TRUE(fs::is_empty(readOnly));
    ::chmod(readOnly.c_str(), 0700);
}

TEST(DatabaseFile, AFileThatCannotBeOpenedIsNeverSetAside) {
    const fs::path folder = freshFolder("unreadable");
    const fs::path path = folder / "default.sqlite";
    storeTitles(path, 10);
    const std::string intact = fileBytes(path);
    ::chmod(path.c_str(), 0);
    db::DatabaseFileCheck check;
    {
        FileModesObeyed modes;
        ASSERT_TRUE(modes.active());
        check = db::checkDatabaseFile(path.string());
    }
    EXPECT_EQ(check.outcome, Outcome::fileUnusable);
    EXPECT_TRUE(setAsideFiles(folder).empty());
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(fileBytes(path), intact);
    EXPECT_EQ(storedTitles(path), 10u);
}
