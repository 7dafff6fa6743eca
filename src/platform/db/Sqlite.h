#pragma once

#include "platform/db/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace db::sqlite {

// One prepared statement. Bind, step, read columns, then reset (StatementUse does that).
class Statement {
public:
    Statement(sqlite3* connection, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const Value& value);  // 1-based
    void bindText(int index, std::string_view text);
    void bindInteger(int index, std::int64_t number);
    void bindNull(int index);
    // Binds without a copy of the text: `value` must stay as it is until the statement is reset.
    void bindUncopied(int index, const Value& value);

    // True when a row is ready, false when done. Throws db::Error on failure.
    bool step();
    void reset();

    bool isNull(int column) const;
    std::string text(int column) const;
    std::int64_t integer(int column) const;

private:
    sqlite3* connection_;
    sqlite3_stmt* statement_ = nullptr;
};

// Resets a statement when the scope ends, so a cached statement is always ready for reuse.
class StatementUse {
public:
    explicit StatementUse(Statement& statement) : statement_(statement) {}
    ~StatementUse() { statement_.reset(); }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    Statement* operator->() { return &statement_; }
    Statement& operator*() { return statement_; }

private:
    Statement& statement_;
};

// An open SQLite connection.
class Connection {
public:
    // Opens (creating) the file; gives nullopt and the reason when it cannot.
    static std::optional<Connection> open(const std::string& path, std::string* error);
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    sqlite3* get() const { return handle_; }
    // Runs statements without results. Throws db::Error on failure.
    void exec(const std::string& sql);
    std::int64_t queryInteger(const std::string& sql);
    // True while a transaction is open (SQLite may end one by itself after some errors).
    bool inTransaction() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    void setBusyTimeout(int milliseconds);

private:
    explicit Connection(sqlite3* handle) : handle_(handle) {}
    sqlite3* handle_ = nullptr;
};

}  // namespace db::sqlite
