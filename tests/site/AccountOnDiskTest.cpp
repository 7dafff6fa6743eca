#include "SiteTest.h"

#include "model/ListaUsuario.h"
#include "screens/SignOut.h"
#include "site/SeasonsPage.h"

#include <fstream>
#include <iterator>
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

}  // namespace

class AccountOnDisk : public SiteTest {};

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
