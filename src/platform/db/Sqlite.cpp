#include "platform/db/Sqlite.h"

#include "platform/db/DamageNote.h"
#include "platform/db/Error.h"

#include <sqlite3.h>

#include <mutex>

namespace db::sqlite {

namespace {

// A malformed page met by any statement of the app's handles is noted against the file, so that
// the next launch sets it aside (damage::note). The launch's own check reads through a read-only
// connection and sets a damaged file aside itself.
void noteIfDamaged(sqlite3* connection, int code, const std::string& message) {
    if (!damage::isDamage(code) || sqlite3_db_readonly(connection, "main") == 1) return;
    const char* file = sqlite3_db_filename(connection, "main");
    if (file && *file) damage::note(file, message);
}

[[noreturn]] void fail(sqlite3* connection, const std::string& what) {
    if (!connection) throw Error(what + ": out of memory", SQLITE_NOMEM);
    const int code = sqlite3_extended_errcode(connection);
    const std::string message = sqlite3_errmsg(connection);
    noteIfDamaged(connection, code, message);
    throw Error(what + ": " + message, code);
}

}  // namespace

Statement::Statement(sqlite3* connection, std::string_view sql) : connection_(connection) {
    if (sqlite3_prepare_v3(connection, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &statement_, nullptr) != SQLITE_OK)
        fail(connection, "prepare failed for [" + std::string(sql) + "]");
}

Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::bind(int index, const Value& value) {
    if (auto text = std::get_if<std::string>(&value)) bindText(index, *text);
    else if (auto number = std::get_if<std::int64_t>(&value)) bindInteger(index, *number);
    else bindInteger(index, std::get<bool>(value) ? 1 : 0);
}

void Statement::bindUncopied(int index, const Value& value) {
    auto text = std::get_if<std::string>(&value);
    if (!text) return bind(index, value);
    if (sqlite3_bind_text64(statement_, index, text->data(), text->size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
        fail(connection_, "bind failed");
}

void Statement::bindText(int index, std::string_view text) {
    if (sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK)
        fail(connection_, "bind failed");
}

void Statement::bindInteger(int index, std::int64_t number) {
    if (sqlite3_bind_int64(statement_, index, number) != SQLITE_OK) fail(connection_, "bind failed");
}

void Statement::bindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) fail(connection_, "bind failed");
}

bool Statement::step() {
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    fail(connection_, "statement failed");
}

void Statement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::string Statement::text(int column) const {
    auto data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (!data) return {};
    return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::optional<Connection> Connection::open(const std::string& path, std::string* error) {
    // Every temporary b-tree of a statement (an IN list, the rows of a RETURNING clause, a
    // subquery) has a page cache of its own, which by default starts with one allocation of
    // twenty pages (about 90 KB). Freed when the statement ends, those blocks make the C
    // library give memory back to the system and take it again on every statement; without
    // the first bulk allocation such a cache takes the page or two it uses. Only possible
    // before SQLite's first use in the process; afterwards the call changes nothing.
    static std::once_flag configured;
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0); });
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = handle ? sqlite3_errmsg(handle) : "cannot open database";
        sqlite3_close_v2(handle);
        return std::nullopt;
    }
    sqlite3_extended_result_codes(handle, 1);
    return Connection(handle);
}

Connection::Connection(Connection&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Connection::~Connection() { sqlite3_close_v2(handle_); }

void Connection::exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(handle_);
        sqlite3_free(message);
        const int code = sqlite3_extended_errcode(handle_);
        noteIfDamaged(handle_, code, text);
        throw Error("[" + sql + "] failed: " + text, code);
    }
}

std::int64_t Connection::queryInteger(const std::string& sql) {
    Statement statement(handle_, sql);
    return statement.step() ? statement.integer(0) : 0;
}

bool Connection::inTransaction() const { return handle_ && sqlite3_get_autocommit(handle_) == 0; }

int Connection::changes() const { return sqlite3_changes(handle_); }

void Connection::setBusyTimeout(int milliseconds) {
    if (sqlite3_busy_timeout(handle_, milliseconds) != SQLITE_OK) fail(handle_, "busy time-out not set");
}

}  // namespace db::sqlite
