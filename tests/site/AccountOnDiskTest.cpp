#include "SiteTest.h"

#include "model/ListaUsuario.h"
#include "model/PosicionReproduccion.h"
#include "model/ResumePositions.h"
#include "screens/SignOut.h"
#include "site/AccountWipe.h"
#include "site/SeasonsPage.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

// What the disk holds of an account once it is forgotten: the database file, its -wal and -shm,
// the user defaults and the cookie file are read byte for byte, as someone with a copy of the
// data folder would read them.

namespace {

namespace fs = std::filesystem;

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file of the data folder and the defaults file, by path.
std::vector<fs::path> dataFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(std::getenv("TREVANTO_DATA_DIR"), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    if (const char* defaults = std::getenv("TREVANTO_DEFAULTS_FILE")) files.emplace_back(defaults);
    return files;
}

// The files that hold `bytes`.
std::vector<std::string> filesHolding(const std::string& bytes) {
    std::vector<std::string> holders;
    for (const auto& file : dataFiles()) {
        if (bytesOf(file).find(bytes) != std::string::npos) holders.push_back(file.filename().string());
    }
    return holders;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) out += (out.empty() ? "" : ", ") + name;
    return out;
}

// Another connection to the store, on a thread of its own, holding it for a while as another
// program or a slow write would: the write lock (BEGIN IMMEDIATE), or a read snapshot that keeps
// a checkpoint from emptying the log.
class StoreHolder {
public:
    enum class Hold { write, read };
    StoreHolder(const std::string& path, Hold hold, std::chrono::milliseconds duration)
        : thread_([this, path, hold, duration] {
              sqlite3* connection = nullptr;
              if (sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
                  sqlite3_busy_timeout(connection, 5000);
                  const char* begin =
                      hold == Hold::write ? "BEGIN IMMEDIATE" : "BEGIN; SELECT count(*) FROM sqlite_master";
                  if (sqlite3_exec(connection, begin, nullptr, nullptr, nullptr) == SQLITE_OK) {
                      held_ = true;
                      const auto until = std::chrono::steady_clock::now() + duration;
                      while (!released_ && std::chrono::steady_clock::now() < until)
                          std::this_thread::sleep_for(std::chrono::milliseconds(5));
                      sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
                  }
              }
              sqlite3_close_v2(connection);
          }) {}
    ~StoreHolder() {
        release();
        thread_.join();
    }
    bool held() const { return held_; }
    // Lets go before the time is up.
    void release() { released_ = true; }

private:
    std::atomic<bool> held_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

}  // namespace

class AccountOnDisk : public SiteTest {
protected:
    void TearDown() override {
        auto& wipe = site::AccountWipe::shared();
        wipe.setStalledNotice({});
        wipe.setStallBound(std::chrono::seconds(5));
        SiteTest::TearDown();
    }

    // The account's pieces in the store, each as its bytes lie in the file: a title's list word,
    // a stored list's title, a resume position's key; some written since the last checkpoint.
    std::vector<std::string> storeAccount(const std::string& tag) {
        std::vector<std::string> pieces;
        for (int i = 0; i < 30; ++i) {
            const std::string id = tag + "-title-" + std::to_string(i);
            storeTitle(id, "T\u00edtulo " + id + std::string(200, 'x'), i % 2 ? "Pending" : "Seen", i % 3 == 0);
            if (i < 3) pieces.push_back(site->url() + "/t/" + id + (i % 2 ? "Pending" : "Seen"));
        }
        pieces.push_back(ListaUsuario::claveDe("Seen", true) + tag + "-title-0");
        std::string error;
        EXPECT_TRUE(database->checkpoint(&error)) << error;
        EXPECT_TRUE(resume::recordPosition(*database, resume::episodeKey(tag + "-episode"), 640, 2400));
        pieces.push_back(resume::episodeKey(tag + "-episode"));
        return pieces;
    }
};

// The account's list words, stored lists, seen marks, votes, continue position, name and session
// cookie, each written to the data folder; then the account is forgotten by a sign-out or by
// another account's sign-in. Each piece is looked for as its bytes lie in the file: a title's
// list word right after its address (the columns of a stored title follow one another), a
// stored list's title right after the list's key.
TEST_F(AccountOnDisk, NothingOfAForgottenAccountIsLeftInAnyFileOfTheDataFolder) {
    enum class Forgotten { signOut, anotherAccount };
    for (const Forgotten how : {Forgotten::signOut, Forgotten::anotherAccount}) {
        SCOPED_TRACE(how == Forgotten::signOut ? "sign-out" : "another account signs in");
        const std::string tag = how == Forgotten::signOut ? "zqa" : "zqb";
        const std::string user = tag + "-ana@example.com";
        site::Account::shared().signedIn(user);

        // The session's cookie, as a page of the site sets it.
        site->server().route("GET", "/" + tag, [tag](const httplib::Request&, httplib::Response& res) {
            res.set_header("Set-Cookie", "trevanto_auth=sesion-" + tag + "-ana; Path=/; Max-Age=3600");
            res.set_content("<html><body>ok</body></html>", "text/html");
        });
        saveCookies(fetch(site->url() + "/" + tag));

        // Many titles, so the store spans many pages and the log many frames.
        std::vector<std::string> ids;
        for (int i = 0; i < 120; ++i) ids.push_back(tag + "-title-" + std::to_string(i));
        const char* words[] = {"Pending", "Following", "Favorites", "Seen"};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            storeTitle(ids[i], "Título " + ids[i] + std::string(300, 'x'), words[i % 4], i % 2 == 0);
        }
        write([&] {
            for (int i = 0; i < 40; ++i) {
                auto episode = Capitulo::initFromScrape(tag + "-ep-" + std::to_string(i), 1, i + 1, "", "", "", "", "0");
                episode->setVisto(true);
                database->add(episode);
            }
        });
        site::Account::shared().noteVote(ids[3], 4, site::Account::shared().session());
        UserDefaults::standard().set(site::kCurrentSeasonEpisodeKey, tag + "-position-2x5");
        // Some of it in the file itself, as SQLite's own checkpoints and the app's end leave it,
        // and some only in the log.
        std::string error;
        ASSERT_TRUE(database->checkpoint(&error)) << error;
        storeTitle(tag + "-late", "Título tardío", "Seen");

        const std::string href = site->url() + "/t/";
        struct Piece {
            const char* what;
            std::string bytes;
        };
        const std::vector<Piece> pieces = {
            {"a series' list word", href + ids[0] + "Pending"},
            {"a film's list word", href + ids[1] + "Following"},
            {"a favourite's list word", href + ids[118] + "Favorites"},
            {"a seen title's list word", href + ids[119] + "Seen"},
            {"a list word written since the last checkpoint", href + tag + "-late" + "Seen"},
            {"a stored list's first title", ListaUsuario::claveDe("Pending", true) + ids[0]},
            {"a stored list's title", ListaUsuario::claveDe("Following", false) + ids[1]},
            {"the account's name", user},
            {"the session's cookie", "sesion-" + tag + "-ana"},
            {"the continue position", tag + "-position-2x5"},
            {"the vote", "\"" + ids[3] + "\""},
        };
        // Everything is on disk before the account is forgotten (the test sees what it looks for).
        for (const auto& piece : pieces) EXPECT_FALSE(filesHolding(piece.bytes).empty()) << piece.what << " before";

        if (how == Forgotten::signOut) {
            signOut();
        } else {
            // Another account's login: its session's cookie takes the place of the first one's.
            site->server().route("GET", "/" + tag + "-luis", [tag](const httplib::Request&, httplib::Response& res) {
                res.set_header("Set-Cookie", "trevanto_auth=sesion-" + tag + "-luis; Path=/; Max-Age=3600");
                res.set_content("<html><body>ok</body></html>", "text/html");
            });
            saveCookies(fetch(site->url() + "/" + tag + "-luis"));
            site::Account::shared().signedIn(tag + "-luis@example.com");
        }

        for (const auto& piece : pieces) EXPECT_EQ(joined(filesHolding(piece.bytes)), "") << piece.what << " after";
        // The log holds no earlier page (the seen marks lie in bits that no text search finds).
        std::error_code ec;
        EXPECT_EQ(fs::file_size(path + "-wal", ec), 0u) << ec.message();
        // The store reads as it should: titles kept, marks and lists gone.
        EXPECT_EQ(database->objects<Media>().filter("status == %@", "Pending").count(), 0u);
        EXPECT_EQ(database->objects<Capitulo>().filter("visto == true").count(), 0u);
        EXPECT_TRUE(database->object<Media>(ids[0]));
    }
}

// A sign-out while another connection holds the store (its write lock, or a read snapshot that
// keeps the log from being emptied) for three seconds: the GUI goes on, the wipe waits the holder
// out on its own thread, the user is told once it takes longer than its bound, a sign-in in the
// meantime is remembered only once the wipe is done, and then no file of the data folder holds
// anything of the account.
TEST_F(AccountOnDisk, ASignOutWhileAnotherConnectionHoldsTheStoreForgetsTheAccountOnceItLetsGo) {
    auto& wipe = site::AccountWipe::shared();
    for (const auto hold : {StoreHolder::Hold::write, StoreHolder::Hold::read}) {
        SCOPED_TRACE(hold == StoreHolder::Hold::write ? "a write held" : "a read snapshot held");
        const std::string tag = hold == StoreHolder::Hold::write ? "zqw" : "zqr";
        site::Account::shared().signedIn(tag + "-ana@example.com");
        const std::vector<std::string> pieces = storeAccount(tag);
        for (const auto& piece : pieces) ASSERT_FALSE(filesHolding(piece).empty()) << piece << " before";

        int told = 0;
        wipe.setStalledNotice([&] { ++told; });
        wipe.setStallBound(std::chrono::milliseconds(800));
        StoreHolder holder(path, hold, std::chrono::seconds(3));
        ASSERT_TRUE(testkit::waitUntil([&] { return holder.held(); }));
        signOut();
        EXPECT_TRUE(wipe.pending());
        EXPECT_TRUE(UserDefaults::standard().contains(site::AccountWipe::kPendingKey));

        // Another account signs in meanwhile: it is remembered once the store is clear.
        site::Account::shared().signedIn(tag + "-luis@example.com");
        EXPECT_FALSE(UserDefaults::standard().contains("user"));

        ASSERT_TRUE(testkit::waitUntil([&] { return !wipe.pending(); }, std::chrono::seconds(20)));
        EXPECT_EQ(told, 1);
        EXPECT_EQ(UserDefaults::standard().string("user").value_or(""), tag + "-luis@example.com");
        EXPECT_FALSE(UserDefaults::standard().contains(site::AccountWipe::kPendingKey));
        for (const auto& piece : pieces) EXPECT_EQ(joined(filesHolding(piece)), "") << piece << " after";
        std::error_code ec;
        EXPECT_EQ(fs::file_size(path + "-wal", ec), 0u) << ec.message();
        EXPECT_EQ(database->objects<Media>().filter("status == %@", "Seen").count(), 0u);
        EXPECT_EQ(database->objects<PosicionReproduccion>().count(), 0u);
        site::Account::shared().signOut();
    }
}

// A write held for a moment only, well within the GUI thread's usual lock wait: the sign-out still
// leaves it to the wipe's thread rather than stopping the GUI behind it, and the account is gone
// once the holder lets go.
TEST_F(AccountOnDisk, ASignOutNeverWaitsForTheStoreOnTheGuiThread) {
    auto& wipe = site::AccountWipe::shared();
    site::Account::shared().signedIn("zqm-ana@example.com");
    const std::vector<std::string> pieces = storeAccount("zqm");
    StoreHolder holder(path, StoreHolder::Hold::write, std::chrono::milliseconds(200));
    ASSERT_TRUE(testkit::waitUntil([&] { return holder.held(); }));
    signOut();
    EXPECT_TRUE(wipe.pending());
    ASSERT_TRUE(testkit::waitUntil([&] { return !wipe.pending(); }, std::chrono::seconds(20)));
    for (const auto& piece : pieces) EXPECT_EQ(joined(filesHolding(piece)), "") << piece << " after";
}

// The app quits while the wipe still waits for the store: the next launch finishes it.
TEST_F(AccountOnDisk, AWipeTheAppQuitBeforeEndsAtTheNextLaunch) {
    auto& wipe = site::AccountWipe::shared();
    site::Account::shared().signedIn("zqq-ana@example.com");
    const std::vector<std::string> pieces = storeAccount("zqq");
    {
        StoreHolder holder(path, StoreHolder::Hold::write, std::chrono::milliseconds(1500));
        ASSERT_TRUE(testkit::waitUntil([&] { return holder.held(); }));
        signOut();
        ASSERT_TRUE(wipe.pending());
        wipe.stop();
    }
    // Still on disk, and marked to be wiped.
    EXPECT_FALSE(filesHolding(pieces.back()).empty());
    EXPECT_TRUE(UserDefaults::standard().contains(site::AccountWipe::kPendingKey));

    wipe.resumeAtLaunch();
    ASSERT_TRUE(testkit::waitUntil([&] { return !wipe.pending(); }, std::chrono::seconds(20)));
    EXPECT_FALSE(UserDefaults::standard().contains(site::AccountWipe::kPendingKey));
    for (const auto& piece : pieces) EXPECT_EQ(joined(filesHolding(piece)), "") << piece << " after";
}

// The login of the next account while the wipe waits for the store: the sign-in ends only once
// the store holds nothing of the earlier account, so nothing of it can be read by the next one.
TEST_F(AccountOnDisk, ALoginWhileTheWipeWaitsEndsOnceTheStoreHoldsNothingOfTheEarlierAccount) {
    auto& wipe = site::AccountWipe::shared();
    site::Account::shared().signedIn("zql-ana@example.com");
    const std::vector<std::string> pieces = storeAccount("zql");
    // Held until the test lets go, however long the sign-in takes.
    StoreHolder holder(path, StoreHolder::Hold::write, std::chrono::seconds(60));
    ASSERT_TRUE(testkit::waitUntil([&] { return holder.held(); }));
    signOut();
    ASSERT_TRUE(wipe.pending());

    bool checked = false;
    Scrapper::shared().checkSession([&](std::optional<std::string>, std::optional<QImage>, bool) { checked = true; });
    ASSERT_TRUE(testkit::waitUntil([&] { return checked; }));
    std::optional<std::optional<std::string>> result;
    std::vector<std::string> heldAtTheEnd;
    Scrapper::shared().login(testkit::FakeSite::otherUserName, testkit::FakeSite::otherUserPassword,
                             testkit::FakeSite::captchaText, [&](std::optional<std::string> error) {
                                 for (const auto& piece : pieces)
                                     for (const auto& file : filesHolding(piece)) heldAtTheEnd.push_back(file);
                                 result = std::move(error);
                             });
    // The site has answered the login; the sign-in still waits for the store.
    const auto loginPosted = [&] {
        const auto asked = site->requestsTo("/login");
        return std::any_of(asked.begin(), asked.end(), [](const auto& request) { return request.method == "POST"; });
    };
    ASSERT_TRUE(testkit::waitUntil([&] { return loginPosted() && site->server().answering() == 0; }));
    testkit::pumpFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(wipe.pending());
    holder.release();
    ASSERT_TRUE(testkit::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(20)));
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_EQ(joined(heldAtTheEnd), "");
    EXPECT_EQ(UserDefaults::standard().string("user").value_or(""), testkit::FakeSite::otherUserName);
    site::Account::shared().signOut();
}
