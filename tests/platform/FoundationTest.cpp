/*
 * Tests the foundation the rest of the app builds on. UserDefaults is checked for how it loads and
 * rewrites its JSON file when the file is damaged, unreadable, a special file, too large, beside a
 * planted link, or holds out-of-range numbers or non-UTF-8 text. NotificationCenter delivery,
 * environment overrides in Settings, the Json wrapper's accessors, depth limit and views, and the
 * private folders chosen without HOME or XDG_RUNTIME_DIR are checked as well. Every UserDefaults
 * test shares the one standard() store, so each points it at a temporary file and points it back
 * at the saved file when done.
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/RuntimeFolder.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/json/Json.h"

#include "FileModesObeyed.h"
#include "PlantedFifo.h"

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QtGlobal>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The process id in the name keeps concurrent test processes apart, and removing what is there
// makes each test start without a leftover from an earlier run.
std::string tempFile(const std::string& name) {
    auto path = std::filesystem::temp_directory_path() / ("trevanto-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove(path);
    return path.string();
}

// Reads the whole file as raw bytes; a file that cannot be opened reads as an empty string.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode and the string's own length write embedded NUL bytes, as in the "garbage" case, and
// an existing file is truncated first.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The files in `folder` whose names start with `prefix`.
std::vector<std::filesystem::path> filesStartingWith(const std::filesystem::path& folder, const std::string& prefix) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
}

}  // namespace

TEST(UserDefaults, ADamagedFileIsSetAsideAsItIsAndANewOneWritten) {
    auto& defaults = UserDefaults::standard();
    // Saved so the shared store can be pointed back at its own file at the end.
    const std::string previous = defaults.file();
    const std::string intact = R"({"logged":true,"language":"es","currentSeasonEpisode":4})";
    // Each text here must fail to load and reach the set-aside file byte for byte; the
    // million-deep one is far past the Json depth limit.
    const std::vector<std::pair<const char*, std::string>> damaged{
        {"cut short", intact.substr(0, intact.size() / 2)},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\xff", 10)},
        {"empty", ""},
        {"not an object", "[1, 2]"},
        {"nested a million deep", "{\"a\":" + std::string(1000000, '[') + std::string(1000000, ']') + "}"},
    };
    for (const auto& [what, text] : damaged) {
        SCOPED_TRACE(what);
        // A folder per case, so the set-aside file found below can only come from this case.
        const auto folder = std::filesystem::path(tempFile(std::string("damaged-") + what));
        std::filesystem::create_directories(folder);
        const auto path = folder / "defaults.json";
        writeFile(path, text);

        // setFile loads at once; the report read next describes that load.
        defaults.setFile(path.string());
        const auto report = defaults.loadReport();
        EXPECT_EQ(report.outcome, UserDefaults::LoadReport::Outcome::setAside);
        EXPECT_FALSE(defaults.contains("logged"));
        // Exactly one set-aside file carries the "defaults.json.damaged-" prefix, and the report
        // names that same path.
        const auto aside = filesStartingWith(folder, "defaults.json.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].string(), report.setAsidePath);
        EXPECT_EQ(fileText(aside[0]), text);

        // The store works on: the next change makes a new file, and the one set aside stays.
        defaults.set("language", "en");
        // Reloading reads the file the set above wrote, which must now load as a valid object.
        defaults.setFile(path.string());
        EXPECT_EQ(defaults.loadReport().outcome, UserDefaults::LoadReport::Outcome::loaded);
        EXPECT_EQ(defaults.string("language"), "en");
        // Writing the new file left the set-aside copy as it was.
        EXPECT_EQ(fileText(aside[0]), text);
        std::filesystem::remove_all(folder);
    }
    // An intact file loads as it is, and nothing is set aside.
    const auto folder = std::filesystem::path(tempFile("intact"));
    std::filesystem::create_directories(folder);
    writeFile(folder / "defaults.json", intact);
    defaults.setFile((folder / "defaults.json").string());
    EXPECT_EQ(defaults.loadReport().outcome, UserDefaults::LoadReport::Outcome::loaded);
    EXPECT_TRUE(defaults.boolean("logged"));
    // An intact file leaves no "damaged-" file behind.
    EXPECT_EQ(filesStartingWith(folder, "defaults.json.damaged-").size(), 0u);
    std::filesystem::remove_all(folder);
    defaults.setFile(previous);
}

// Two ways the file can be there but unreadable: a folder in its place, or a file with mode 000.
TEST(UserDefaults, AFileThatCannotBeReadIsNeverReplaced) {
    auto& defaults = UserDefaults::standard();
    const std::string previous = defaults.file();
    const std::string intact = R"({"logged":true,"language":"es"})";
    for (const bool directory : {false, true}) {
        SCOPED_TRACE(directory ? "a folder in its place" : "mode 000");
        const auto folder = std::filesystem::path(tempFile(directory ? "unreadable-folder" : "unreadable-mode"));
        std::filesystem::create_directories(folder);
        const auto path = folder / "defaults.json";
        if (directory) {
            std::filesystem::create_directories(path);
            writeFile(path / "inside", intact);
        } else {
            writeFile(path, intact);
            ::chmod(path.c_str(), 0);
        }
        {
            FileModesObeyed modes;  // root would read the mode-000 file anyway
            // The load below must happen while this guard is in place, which is why it sits in
            // this inner scope.
            ASSERT_TRUE(modes.active());
            defaults.setFile(path.string());
        }
        // Unreadable is kept apart from damaged: nothing is set aside, as the check on the
        // folder's entries below shows.
        EXPECT_EQ(defaults.loadReport().outcome, UserDefaults::LoadReport::Outcome::unreadable);
        EXPECT_FALSE(defaults.loadReport().reason.empty());
        EXPECT_FALSE(defaults.contains("logged"));

        // Changes live in memory for the run; the file is left as it was.
        defaults.set("language", "en");
        defaults.set("logged", false);
        EXPECT_EQ(defaults.string("language"), "en");
        if (directory) {
            EXPECT_TRUE(std::filesystem::is_directory(path));
            EXPECT_EQ(fileText(path / "inside"), intact);
        } else {
            ::chmod(path.c_str(), 0600);
            EXPECT_EQ(fileText(path), intact);
            // Readable again, it loads whole.
            defaults.setFile(path.string());
            EXPECT_EQ(defaults.loadReport().outcome, UserDefaults::LoadReport::Outcome::loaded);
            EXPECT_EQ(defaults.string("language"), "es");
        }
        // The "defaults.json." prefix covers both a "damaged-" copy and a temporary file, so
        // neither was left here.
        EXPECT_EQ(filesStartingWith(folder, "defaults.json.").size(), 0u);
        std::filesystem::remove_all(folder);
    }
    defaults.setFile(previous);
}

// Entries that are not regular files, or regular files over kMaxFileBytes, are set aside without
// being read; a file of exactly the limit still loads.
TEST(UserDefaults, WhatIsNoFileOrTooLargeIsSetAsideUnread) {
    auto& defaults = UserDefaults::standard();
    const std::string previous = defaults.file();
    const std::size_t limit = UserDefaults::kMaxFileBytes;
    // A JSON object of exactly `size` bytes.
    auto objectOfSize = [](std::size_t size) { return R"({"logged":true,"k":")" + std::string(size - 22, 'x') + "\"}"; };
    ASSERT_EQ(objectOfSize(limit).size(), limit);
    enum class Planted { fifo, zeroDeviceLink, atTheLimit, pastTheLimit };
    const std::pair<const char*, Planted> cases[] = {
        {"a FIFO", Planted::fifo},
        {"a link to the zero device", Planted::zeroDeviceLink},
        {"a file of the largest size read", Planted::atTheLimit},
        {"a file one byte larger", Planted::pastTheLimit},
    };
    for (const auto& [what, planted] : cases) {
        SCOPED_TRACE(what);
        const auto folder = std::filesystem::path(tempFile("not-a-file"));
        std::filesystem::create_directories(folder);
        const auto path = folder / "defaults.json";
        // Held in an optional so the FIFO exists only in its own case and can be reset before the
        // folder is removed.
        std::optional<testkit::PlantedFifo> fifo;
        if (planted == Planted::fifo) fifo.emplace(path);
        // Reading through this link would never reach end of file, so a load that followed it
        // would not finish.
        if (planted == Planted::zeroDeviceLink) std::filesystem::create_symlink("/dev/zero", path);
        if (planted == Planted::atTheLimit) writeFile(path, objectOfSize(limit));
        if (planted == Planted::pastTheLimit) writeFile(path, objectOfSize(limit + 1));

        defaults.setFile(path.string());
        if (fifo) {
            EXPECT_FALSE(fifo->released()) << "the load waited on the FIFO";
        }
        const auto report = defaults.loadReport();
        // The case at the limit loads normally and skips the set-aside checks below.
        if (planted == Planted::atTheLimit) {
            EXPECT_EQ(report.outcome, UserDefaults::LoadReport::Outcome::loaded) << report.reason;
            EXPECT_TRUE(defaults.boolean("logged"));
            std::filesystem::remove_all(folder);
            continue;
        }
        EXPECT_EQ(report.outcome, UserDefaults::LoadReport::Outcome::setAside) << report.reason;
        EXPECT_FALSE(defaults.contains("logged"));
        const auto aside = filesStartingWith(folder, "defaults.json.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].string(), report.setAsidePath);
        // symlink_status does not follow links, so the set-aside entry shows as the planted FIFO
        // or link itself, not as a copy of what it led to.
        const auto type = std::filesystem::symlink_status(aside[0]).type();
        if (planted == Planted::fifo) {
            EXPECT_EQ(type, std::filesystem::file_type::fifo);
        }
        if (planted == Planted::zeroDeviceLink) {
            EXPECT_EQ(type, std::filesystem::file_type::symlink);
        }
        if (planted == Planted::pastTheLimit) {
            // The whole oversized file, one byte past the limit, is what was set aside.
            EXPECT_EQ(std::filesystem::file_size(aside[0]), limit + 1);
        }

        // The store works on with a regular file of its own.
        defaults.set("language", "en");
        // The next write leaves a regular file at the path, not the planted FIFO or link.
        EXPECT_EQ(std::filesystem::symlink_status(path).type(), std::filesystem::file_type::regular);
        defaults.setFile(path.string());
        EXPECT_EQ(defaults.loadReport().outcome, UserDefaults::LoadReport::Outcome::loaded);
        EXPECT_EQ(defaults.string("language"), "en");
        // The FIFO helper is released before the folder holding it is deleted.
        fifo.reset();
        std::filesystem::remove_all(folder);
    }
    defaults.setFile(previous);
}

// A link planted at defaults.json.tmp, pointing at a file the app does not own, must be left
// untouched while the store still writes its own file.
TEST(UserDefaults, ALinkPlantedAtATemporaryNameIsNeitherFollowedNorKept) {
    auto& defaults = UserDefaults::standard();
    const std::string previous = defaults.file();
    const auto folder = std::filesystem::path(tempFile("planted-link"));
    std::filesystem::create_directories(folder);
    const auto path = folder / "defaults.json";
    const auto target = folder / "someone-elses.txt";
    writeFile(target, "not the app's");
    ::chmod(target.c_str(), 0644);
    std::filesystem::create_symlink(target, folder / "defaults.json.tmp");

    defaults.setFile(path.string());
    defaults.set("language", "es");
    defaults.set("logged", true);

    // The writes did not go through the link: the target keeps its text and its mode, and the link
    // still points at it.
    EXPECT_EQ(fileText(target), "not the app's");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644);
    EXPECT_EQ(std::filesystem::read_symlink(folder / "defaults.json.tmp"), target);
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // The store's file is a regular file of its own, readable and writable by the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    // Nothing else is left beside it.
    EXPECT_EQ(filesStartingWith(folder, "defaults.json").size(), 2u);
    // Reloading shows that both values reached the file.
    defaults.setFile(path.string());
    EXPECT_EQ(defaults.string("language"), "es");
    EXPECT_TRUE(defaults.boolean("logged"));
    std::filesystem::remove_all(folder);
    defaults.setFile(previous);
}

// integer() reads any number without an exact 64-bit signed value as missing, which comes back as
// 0, while the file itself still loads.
TEST(UserDefaults, NumbersWithoutASixtyFourBitValueReadAsMissing) {
    auto& defaults = UserDefaults::standard();
    const std::string previous = defaults.file();
    const auto folder = std::filesystem::path(tempFile("numbers"));
    std::filesystem::create_directories(folder);
    const auto path = folder / "defaults.json";
    // Out of range as floats or integers, 2^63 and 2^64-1, a fraction and an overlong digit string
    // all read as 0; the two ends of the 64-bit range, integral floats such as 4.0 and digit
    // strings such as "12" read as their values.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"1e300", 0},
        {"-1e300", 0},
        {"9223372036854775808.0", 0},
        {"9223372036854775808", 0},
        {"18446744073709551615", 0},
        {"4.5", 0},
        {R"("99999999999999999999")", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"4.0", 4},
        {"-3", -3},
        {R"("12")", 12},
    };
    for (const auto& [text, value] : cases) {
        writeFile(path, std::string(R"({"capituloEscogido": )") + text + "}");
        defaults.setFile(path.string());
        // Only the one value is unusable; the file as a whole still loads.
        ASSERT_EQ(defaults.loadReport().outcome, UserDefaults::LoadReport::Outcome::loaded) << text;
        EXPECT_EQ(defaults.integer("capituloEscogido"), value) << text;
    }
    // The same 2^64-1 that integer() refuses comes back through string() as its digits.
    writeFile(path, R"({"big": 18446744073709551615})");
    defaults.setFile(path.string());
    EXPECT_EQ(defaults.string("big"), "18446744073709551615");
    std::filesystem::remove_all(folder);
    defaults.setFile(previous);
}

TEST(UserDefaults, TypedValuesPersistInAPrivateFile) {
    auto& defaults = UserDefaults::standard();
    std::string previous = defaults.file();
    // The path starts out absent, so this setFile loads nothing, and the first set creates the
    // file.
    std::string path = tempFile("defaults.json");
    defaults.setFile(path);

    defaults.set("user", "ana@example.com");
    defaults.set("logged", true);
    defaults.set("currentSeasonEpisode", 7);
    defaults.set("list", std::vector<std::string>{"a", "b"});
    defaults.set("savedCookies", std::map<std::string, std::string>{{"session", "x"}});

    // Reloading from the file shows that each set above was written out.
    defaults.setFile(path);  // reload from disk
    EXPECT_EQ(defaults.string("user"), "ana@example.com");
    EXPECT_TRUE(defaults.boolean("logged"));
    EXPECT_EQ(defaults.integer("currentSeasonEpisode"), 7);
    EXPECT_EQ(defaults.stringArray("list"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(defaults.dictionary("savedCookies")->at("session"), "x");
    // A missing key reads as false through boolean() and as no value through string().
    EXPECT_FALSE(defaults.boolean("missing"));
    EXPECT_FALSE(defaults.string("missing").has_value());
    EXPECT_FALSE(defaults.stringArray("user").has_value());  // wrong type reads as missing

    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600);

    // Removing a key is written out as well, as the reload below shows.
    defaults.remove("user");
    defaults.setFile(path);
    EXPECT_FALSE(defaults.contains("user"));
    defaults.setFile(previous);
}

// A set that leaves the stored value unchanged does not rewrite the file.
TEST(UserDefaults, SettingTheSameValueAgainWritesNothing) {
    auto& defaults = UserDefaults::standard();
    std::string previous = defaults.file();
    std::string path = tempFile("defaults-unchanged.json");
    defaults.setFile(path);
    const std::vector<std::map<std::string, std::string>> cookies{{{"Name", "trevanto_session"}, {"Value", "a"}}};
    defaults.set("savedCookies", cookies);
    ASSERT_TRUE(std::filesystem::exists(path));

    // With the file gone, an unchanged value does not bring it back; a changed one does.
    std::filesystem::remove(path);
    // The file stays gone, so this unchanged value caused no write, yet memory still holds it.
    defaults.set("savedCookies", cookies);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(defaults.dictionaryArray("savedCookies"), cookies);
    auto changed = cookies;
    changed[0]["Value"] = "b";
    // A changed value writes the whole store again, bringing the file back.
    defaults.set("savedCookies", changed);
    EXPECT_TRUE(std::filesystem::exists(path));
    defaults.setFile(path);
    EXPECT_EQ(defaults.dictionaryArray("savedCookies"), changed);
    defaults.setFile(previous);
}

// A server's Latin-1 text cannot be written as JSON: each kind of value that holds some is
// refused with a console line, whatever was stored stays (in memory and in the file), and the
// next value is stored as usual.
TEST(UserDefaults, AValueThatIsNotUtf8IsRefusedAndLaterValuesAreStored) {
    auto& defaults = UserDefaults::standard();
    std::string previous = defaults.file();
    std::string path = tempFile("defaults-latin1.json");
    defaults.setFile(path);
    const std::string latin1 = "espa\xF1ol";
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    // Six places the text can hide: a plain value, a list item, a dictionary value, a dictionary
    // key, a dictionary inside a list, and the key itself.
    const Case cases[] = {
        {"a text", [&] { defaults.set("language", latin1); }},
        {"a list", [&] { defaults.set("language", std::vector<std::string>{"es", latin1}); }},
        {"a dictionary", [&] { defaults.set("language", std::map<std::string, std::string>{{"v", latin1}}); }},
        {"a dictionary key", [&] { defaults.set("language", std::map<std::string, std::string>{{latin1, "v"}}); }},
        {"a list of dictionaries",
         [&] { defaults.set("language", std::vector<std::map<std::string, std::string>>{{{"Value", latin1}}}); }},
        {"a key", [&] { defaults.set(latin1, "es"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case, so a refused set shows up as "es" still being there.
        defaults.set("language", "es");
        c.set();
        EXPECT_EQ(defaults.string("language"), "es");
        EXPECT_FALSE(defaults.contains(latin1));
        // A valid set right after the refused one; the user name differs per case, so the reload
        // proves this case's write reached the file.
        defaults.set("user", std::string("ana-") + c.name);
        defaults.setFile(path);  // what the file holds
        EXPECT_EQ(defaults.string("language"), "es");
        EXPECT_EQ(defaults.string("user"), std::string("ana-") + c.name);
        // The refused value never made the file unloadable.
        EXPECT_EQ(defaults.loadReport().outcome, UserDefaults::LoadReport::Outcome::loaded);
    }
    defaults.setFile(previous);
}

TEST(NotificationCenter, DeliversToObserversOfTheNameUntilRemoved) {
    NotificationCenter center;
    int calls = 0;
    std::string seen;
    // The handler gets the posted object as std::any; posting without one hands it an empty
    // std::any.
    auto token = center.addObserver("done", [&](const std::any& object) {
        ++calls;
        // The pointer form of any_cast returns null instead of throwing when the object is not a
        // string.
        if (auto text = std::any_cast<std::string>(&object)) seen = *text;
    });
    // Another name reaches no observer of "done".
    center.post("other");
    center.post("done", std::string("file.mp4"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, "file.mp4");
    // After removal the same post calls nothing, so the count stays at 1.
    center.removeObserver(token);
    center.post("done");
    EXPECT_EQ(calls, 1);
}

TEST(Settings, EnvironmentOverridesTheDefault) {
    // With no environment override the key reads its built-in default.
    EXPECT_EQ(settings::fanartApiKey.value(), "4eb1cf045198c50270a97e4fdd4f01ce");
    setenv("TREVANTO_SITE_URL", "https://www.example.org", 1);
    unsetenv("TREVANTO_SITE_BARE_URL");
    EXPECT_EQ(settings::siteUrl.value(), "https://www.example.org");
    EXPECT_EQ(settings::siteBareAddress(), "https://example.org");
    // Cleared so later tests see the default site URL again.
    unsetenv("TREVANTO_SITE_URL");
}

TEST(Json, OptionalAccessorsAndFragments) {
    auto json = Json::parse(R"({"id":"7","n":3,"f":2.0,"ok":true,"list":[1,"x"],"nul":null})");
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["id"].string(), "7");
    EXPECT_EQ((*json)["n"].integer(), 3);
    // An integral float such as 2.0 reads as the integer 2.
    EXPECT_EQ((*json)["f"].integer(), 2);
    EXPECT_EQ((*json)["ok"].boolean(), true);
    EXPECT_EQ((*json)["list"][1].string(), "x");
    // An index past the end yields a value that does not exist instead of throwing, and a chain
    // through a missing member stays empty.
    EXPECT_FALSE((*json)["list"][5].exists());
    EXPECT_FALSE((*json)["missing"]["deeper"].string());
    // string() gives nothing for a number; it does not convert.
    EXPECT_FALSE((*json)["n"].string());
    // A JSON null exists as a member even though it holds no value.
    EXPECT_TRUE((*json)["nul"].exists());
    EXPECT_TRUE(json->hasMember("nul"));

    EXPECT_EQ(Json::parse("42")->integer(), 42);
    EXPECT_EQ(Json::parse("\"text\"")->string(), "text");
    // Malformed text parses to no value.
    EXPECT_FALSE(Json::parse("{broken"));
}

TEST(Json, IntegersOutsideSixtyFourBitsAreNoValue) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},  // 2^64-1 is not -1
        {"-9223372036854775808.0", INT64_MIN},
        {"9223372036854775808.0", std::nullopt},  // 2^63 as a float
        {"1e300", std::nullopt},
        {"-1e300", std::nullopt},
        {"2019.0", 2019},
        {"2019.5", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(Json::parse(text)->integer(), value) << text;
    // integerValue returns its fallback when the number has no 64-bit value.
    EXPECT_EQ(Json::parse(R"({"year": 1e300})")->operator[]("year").integerValue(-1), -1);
}

namespace {

// `depth` arrays one inside the other; objects ({"a":{"a":0}}) with a member `inner`.
std::string nested(int depth, const std::string& open = "[", const std::string& close = "]",
                   const std::string& inner = "") {
    // For example nested(3) gives [[[]]], three levels deep with nothing inside.
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

}  // namespace

TEST(Json, NestingDeeperThanTheLimitIsMalformed) {
    // Both parse entry points must accept exactly kMaxDepth levels and refuse one more.
    const int limit = Json::kMaxDepth;
    struct Case {
        std::string what;
        std::string text;
        bool parses;
    };
    const Case cases[] = {
        {"arrays at the limit", nested(limit), true},
        {"objects at the limit", nested(limit, R"({"a":)", "}", "0"), true},
        {"objects one deeper", nested(limit + 1, R"({"a":)", "}", "0"), false},
        {"arrays one deeper", nested(limit + 1), false},
        {"mixed one deeper", "{\"result\":" + nested(limit) + "}", false},
        {"mixed at the limit", "{\"result\":" + nested(limit - 1) + "}", true},
        // Brackets inside strings are text, escaped quotes included.
        {"brackets in strings", "[\"" + std::string(10000, '[') + "\\\"" + std::string(10000, '{') + "\"]", true},
        {"100,000 unclosed", "{\"result\":" + std::string(100000, '['), false},
        {"1,000,000 unclosed", std::string(1000000, '['), false},
        {"1,000,000 closed", nested(1000000), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Json::parse(c.text).has_value(), c.parses) << c.what;
        // parseTree reports failure as nlohmann's discarded value, and it must agree with parse on
        // every case.
        EXPECT_EQ(!Json::parseTree(c.text).is_discarded(), c.parses) << c.what;
    }
}

TEST(Json, MembersItemsAndListsAreViewsOfTheDocument) {
    Json item;
    {
        auto document = Json::parse(R"({"a": {"b": [1, {"c": "x"}], "n": null}})");
        ASSERT_TRUE(document);
        // raw() exposes the underlying nlohmann tree, so comparing addresses below shows whether
        // an accessor returns a view into it or a copy.
        const nlohmann::json& tree = document->raw();
        const Json a = (*document)["a"];
        // The member, an array item, and the entries given by array() and dictionary() all sit at
        // the same address as in the tree.
        EXPECT_EQ(&a.raw(), &tree["a"]);
        EXPECT_EQ(&a["b"][1].raw(), &tree["a"]["b"][1]);
        EXPECT_EQ(&a["b"].array()->at(1).raw(), &tree["a"]["b"][1]);
        EXPECT_EQ(&a.dictionary()->at("b").raw(), &tree["a"]["b"]);
        EXPECT_TRUE(a.dictionary()->at("n").exists());
        // Assigned inside the scope, then read after the document's own handle is gone.
        item = a["b"][1];
    }
    // A view keeps its document alive.
    EXPECT_EQ(item["c"].string(), "x");
    // A default Json holds no document, and its members do not exist.
    EXPECT_FALSE(Json()["c"].exists());
}

TEST(PrivateFiles, WithoutHomeTheAppsFoldersAreInTheUsersOwnHomeAndNeverInTheSharedTemporaryFolder) {
    // The environment of a process started without $HOME (a service, a bare su).
    const char* names[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "TREVANTO_DATA_DIR"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    // Each variable is saved, then unset, so the folders must come from the user database alone.
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    // The home the user database names, when it is a folder of this user's.
    std::filesystem::path ownHome;
    // The expected home is the one the user database gives, and only when it is a folder owned by
    // this user; otherwise it stays empty.
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) {
        struct stat info {};
        if (::stat(entry->pw_dir, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()) ownHome = entry->pw_dir;
    }
    EXPECT_EQ(privatefiles::homeFolder(), ownHome);
    // The trailing slash makes the check below match only paths inside the temporary folder.
    const auto shared = std::filesystem::temp_directory_path().string() + "/";
    const std::pair<std::filesystem::path, const char*> folders[] = {
        {privatefiles::dataFolder(), ".local/share/trevanto"},
        {privatefiles::configFolder(), ".config/trevanto"},
        {privatefiles::cacheFolder(), ".cache/trevanto"},
    };
    for (const auto& [folder, underHome] : folders) {
        // Each folder sits under the user's own home, or is empty when there is no such home.
        EXPECT_EQ(folder, ownHome.empty() ? std::filesystem::path() : ownHome / underHome);
        EXPECT_NE(folder.string().rfind(shared, 0), 0u) << folder;
    }
    // Only values that were set are put back; the others were unset at the start and stay that
    // way.
    for (const auto& [name, value] : saved) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
    }
}

namespace {

// A function-local static, because the handler installed below is a captureless lambda and can
// reach no other state.
std::vector<std::string>& qtWarnings() {
    static std::vector<std::string> lines;
    return lines;
}

// Qt's console lines while it lives.
class QtWarningsKept {
public:
    QtWarningsKept() {
        qtWarnings().clear();
        // qInstallMessageHandler takes a plain function pointer, which is why the lambda captures
        // nothing; every message type is recorded, not only warnings.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            qtWarnings().push_back(text.toStdString());
        });
    }
    // Puts back whichever handler was installed before, so nesting the guards restores them in
    // reverse order.
    ~QtWarningsKept() { qInstallMessageHandler(previous_); }
    bool saw(const std::string& part) const {
        for (const auto& line : qtWarnings())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

// Asking Qt for the runtime location is what makes it check XDG_RUNTIME_DIR and warn when it is
// missing.
std::string runtimeLocation() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
}

}  // namespace

// A process started without a runtime folder gets a private one of this user's before Qt looks
// for it: the login's own when there is one, else one in the app's cache folder; Qt then takes
// it without a word on the console. A folder the session set is left as it is.
TEST(PrivateFiles, AProcessWithoutARuntimeFolderGetsAPrivateOneAndQtSaysNothing) {
    const char* names[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    // Everything lives under one temporary root: the cache folder and a logins folder holding one
    // folder named after this user's id.
    const std::filesystem::path root = tempFile("runtime");
    const std::filesystem::path cache = root / "cache";
    const std::filesystem::path logins = root / "run-user";
    const std::filesystem::path login = logins / std::to_string(::getuid());
    std::filesystem::create_directories(login);
    // With the cache redirected, the fallback runtime folder lands under the test's root.
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    // lstat does not follow links, and the 07777 mask keeps the setuid, setgid and sticky bits as
    // well as the permissions; a missing path gives 0.
    const auto modeOf = [](const std::filesystem::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0u;
    };

    {
        // Without the app's folder Qt warns, which is what the app prevents.
        unsetenv("XDG_RUNTIME_DIR");
        QtWarningsKept kept;
        runtimeLocation();
        EXPECT_TRUE(kept.saw("XDG_RUNTIME_DIR")) << "Qt no longer warns: this test shows nothing";
    }
    struct Case {
        const char* name;
        const char* set;         // the variable as the session left it (null: unset)
        unsigned loginMode;      // the mode of the login's runtime folder
        std::filesystem::path expected;  // the folder the app gives itself (empty: none)
    };
    // A login folder is used only at mode 0700; at 0755 the app falls back to its cache folder, an
    // empty variable is treated like an unset one, and a session's own value is left alone.
    const Case cases[] = {
        {"the login's own private folder", nullptr, 0700, login},
        {"a login folder others may enter is not used", nullptr, 0755, cache / "trevanto" / "runtime"},
        {"an empty variable counts as unset", "", 0755, cache / "trevanto" / "runtime"},
        {"the session's folder stays", "/run/elsewhere", 0700, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed so each case creates its fallback folder anew.
        std::filesystem::remove_all(cache);
        ::chmod(login.c_str(), c.loginMode);
        if (c.set) setenv("XDG_RUNTIME_DIR", c.set, 1);
        else unsetenv("XDG_RUNTIME_DIR");
        QtWarningsKept kept;
        // provideRuntimeFolder returns the folder it set, or an empty path when it set none.
        EXPECT_EQ(privatefiles::provideRuntimeFolder(logins), c.expected);
        const std::string now = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        // Afterwards the variable names the folder the app gave itself, or still holds what the
        // session set.
        EXPECT_EQ(now, c.expected.empty() ? std::string(c.set ? c.set : "") : c.expected.string());
        if (c.expected.empty()) continue;
        // Whatever folder the app gives itself is readable, writable and enterable by the owner
        // only.
        EXPECT_EQ(modeOf(c.expected), 0700u);
        EXPECT_EQ(runtimeLocation(), c.expected.string());
        EXPECT_FALSE(kept.saw("XDG_RUNTIME_DIR"));
    }

    // Removes the test's folders, then restores both variables, unsetting those that were unset at
    // the start.
    std::filesystem::remove_all(root);
    for (const auto& [name, value] : saved) {
        if (value) setenv(name.c_str(), value->c_str(), 1);
        else unsetenv(name.c_str());
    }
}
