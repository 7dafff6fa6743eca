#include "platform/net/downloads/DownloadJournal.h"

#include "platform/foundation/DamagedFile.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/StoreFile.h"
#include "platform/json/JsonText.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace net {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS tasks("
    " id INTEGER PRIMARY KEY, description TEXT NOT NULL, url TEXT NOT NULL, headers TEXT NOT NULL,"
    " partial TEXT NOT NULL, received INTEGER NOT NULL, expected INTEGER NOT NULL,"
    " etag TEXT NOT NULL, last_modified TEXT NOT NULL, state TEXT NOT NULL)";

constexpr const char* kSelectRows =
    "SELECT id, description, url, headers, partial, received, expected, etag, last_modified, state"
    " FROM tasks ORDER BY id";

// One prepared statement, finalised on every path.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    void bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    std::string text(int column) const {
        auto* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return value ? value : "";
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The files SQLite keeps beside the journal (WAL mode).
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm"};

// Whether what was found at a path is there but no regular file, a folder aside.
bool isNoFile(const StoreFile& found) {
    return found.kind() == StoreFile::Kind::link || found.kind() == StoreFile::Kind::special;
}

// Header values may hold a server's bytes (a cookie, a validator): each is kept exactly, in a
// form JSON holds.
std::string encodeHeaders(const DownloadRequest& request) {
    nlohmann::json headers = nlohmann::json::array();
    for (const auto& [name, value] : request.headers) {
        headers.push_back(nlohmann::json::array({bytesToJson(name), bytesToJson(value)}));
    }
    return jsonText(headers).value_or("[]");
}

std::vector<std::pair<std::string, std::string>> decodeHeaders(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> headers;
    nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array()) return headers;
    for (const auto& pair : json) {
        if (!pair.is_array() || pair.size() != 2) continue;
        auto name = bytesFromJson(pair[0]);
        auto value = bytesFromJson(pair[1]);
        if (name && value) headers.emplace_back(std::move(*name), std::move(*value));
    }
    return headers;
}

}  // namespace

DownloadJournal::DownloadJournal(const std::string& file) {
    // Only a regular file at the path holds a journal: a link (whose target is no business of the
    // journal's), a FIFO, a device or a socket there is set aside untouched, before anything
    // opens it. So are such things at the names of SQLite's files beside it, each by itself.
    if (auto found = StoreFile::open(file, StoreFile::Links::notFollowed); isNoFile(found)) {
        error_ = "not a regular file: " + found.description();
        putAside(file);
    }
    for (const char* suffix : kCompanionSuffixes) {
        const std::string companion = file + suffix;
        auto found = StoreFile::open(companion, StoreFile::Links::notFollowed);
        if (!isNoFile(found)) continue;
        std::string moveError;
        const auto aside = setAsideDamagedFile(companion, &moveError);
        console::line("download journal: " + companion + " is " + found.description() +
                      (aside ? "; set aside as " + *aside : "; cannot be set aside: " + moveError));
    }
    if (openChecked(file)) return;
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        console::line("download journal: " + error_);
        return;
    }
    putAside(file);
    if (!openChecked(file)) console::line("download journal: " + error_);
}

DownloadJournal::~DownloadJournal() {
    close();
}

void DownloadJournal::close() {
    sqlite3_close(db_);
    db_ = nullptr;
}

bool DownloadJournal::openChecked(const std::string& file) {
    // A new file is made here so that it is private from the first byte (SQLite gives its own
    // files beside it the same mode); one that is there is made private through its descriptor.
    if (auto found = StoreFile::open(file, StoreFile::Links::notFollowed); found.kind() == StoreFile::Kind::regular)
        found.makePrivate();
    else
        privatefiles::makeFileIfMissing(file);
    auto failed = [&](const std::string& what) {
        error_ = what + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        close();
        return false;
    };
    // Nothing swapped in for the file since is followed.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        return failed("cannot open the download journal");
    }
    sqlite3_busy_timeout(db_, 2000);
    // Few small writes, next to transfers that keep the disk busy: no fsync per change.
    if (sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return failed("cannot read the download journal");
    }
    // A damaged file may still open; its pages and its table must read back whole.
    Statement check(db_, "PRAGMA quick_check");
    if (!check.get() || sqlite3_step(check.get()) != SQLITE_ROW || check.text(0) != "ok") {
        return failed("the download journal is damaged");
    }
    Statement columns(db_, kSelectRows);
    if (!columns.get()) return failed("the download journal is not readable");
    return true;
}

void DownloadJournal::putAside(const std::string& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::filesystem::path original(file);
    std::filesystem::path aside;
    std::error_code ec;
    // Links are looked at, not followed: a link is moved (or removed) itself.
    const auto present = [](const std::filesystem::path& path) {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    };
    for (int n = 0;; ++n) {
        std::string name = original.stem().string();
        name.append("-damaged-").append(stamp);
        if (n > 0) name.append("-").append(std::to_string(n));
        name.append(original.extension().string());
        aside = original.parent_path() / name;
        if (!present(aside)) break;
    }
    std::filesystem::rename(original, aside, ec);
    if (ec) {
        // Cannot be moved: it must not stand in the way of a new journal either.
        std::filesystem::remove(original, ec);
    }
    // Its write-ahead log and index belong to it, not to the new journal.
    for (const char* suffix : kCompanionSuffixes) {
        std::filesystem::path companion = original.string() + suffix;
        if (!present(companion)) continue;
        std::filesystem::rename(companion, aside.string() + suffix, ec);
        if (ec) std::filesystem::remove(companion, ec);
    }
    setAside_ = SetAside{aside.string(), stamp};
    console::line("download journal: " + error_ + "; set aside as " + aside.string() + ", a new one is in use");
}

std::vector<DownloadJournal::Row> DownloadJournal::load() {
    std::vector<Row> rows;
    if (!db_) return rows;
    Statement select(db_, kSelectRows);
    while (select.get() && sqlite3_step(select.get()) == SQLITE_ROW) {
        Row row;
        row.id = sqlite3_column_int64(select.get(), 0);
        row.description = select.text(1);
        row.request.url = select.text(2);
        row.request.headers = decodeHeaders(select.text(3));
        row.partialFile = select.text(4);
        row.received = sqlite3_column_int64(select.get(), 5);
        row.expected = sqlite3_column_int64(select.get(), 6);
        row.validators.etag = select.text(7);
        row.validators.lastModified = select.text(8);
        row.state = select.text(9);
        rows.push_back(std::move(row));
    }
    return rows;
}

void DownloadJournal::save(const Row& row) {
    if (!db_) return;
    Statement upsert(db_,
                     "INSERT OR REPLACE INTO tasks(id, description, url, headers, partial, received, expected,"
                     " etag, last_modified, state) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    upsert.bind(1, row.id);
    upsert.bind(2, row.description);
    upsert.bind(3, row.request.url);
    upsert.bind(4, encodeHeaders(row.request));
    upsert.bind(5, row.partialFile);
    upsert.bind(6, row.received);
    upsert.bind(7, row.expected);
    upsert.bind(8, row.validators.etag);
    upsert.bind(9, row.validators.lastModified);
    upsert.bind(10, row.state);
    if (sqlite3_step(upsert.get()) != SQLITE_DONE) console::line(std::string("download journal: ") + sqlite3_errmsg(db_));
}

void DownloadJournal::remove(std::int64_t id) {
    if (!db_) return;
    Statement erase(db_, "DELETE FROM tasks WHERE id = ?1");
    erase.bind(1, id);
    sqlite3_step(erase.get());
}

}  // namespace net
