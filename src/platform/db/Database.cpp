/*
 * Stores objects in SQLite. A Database handle owns one connection to one file and may be used only
 * on the thread that opened it. open() reuses a per-thread handle until setDefaultConfiguration
 * bumps the generation. Each new handle holds the clean-close use of its file, refuses newer or
 * foreign files, sets WAL mode and secure delete, and creates the missing tables. write() runs a
 * body in a BEGIN IMMEDIATE transaction, or in a savepoint when writes nest, and the store, update
 * and list writes throw outside one. Local changes and the shared per-file commit counter form the
 * Stamp that tells whether cached reads are current.
 */
#include "platform/db/Database.h"

#include "platform/db/CaseFolding.h"
#include "platform/db/CleanClose.h"
#include "platform/db/Error.h"
#include "platform/db/Object.h"
#include "platform/db/Predicate.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace db {

namespace {

// Guards both configuration and configurationGeneration, which open() copies together so that a
// handle is never built from a half-replaced configuration.
std::mutex configurationMutex;
Configuration configuration;
// Starts at 1 while a fresh ThreadHandle has generation 0, so a default slot never counts as
// current. Each setDefaultConfiguration call bumps it, which makes every thread's cached handle
// stale.
std::uint64_t configurationGeneration = 1;

struct ThreadHandle {
    std::shared_ptr<Database> handle;
    std::uint64_t generation = 0;
};
// Each thread caches its own handle because a handle throws when it is used on any thread but its
// opener's (checkThread). The cached handle lives until the thread ends or the generation changes.
thread_local ThreadHandle threadHandle;

// One commit counter per database file, shared by every handle of it in the process: a
// handle compares it with what it saw last to know whether its cached reads are current.
std::shared_ptr<std::atomic<std::uint64_t>> commitCounter(const std::string& path) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::shared_ptr<std::atomic<std::uint64_t>>> counters;
    std::error_code ec;
    // weakly_canonical resolves links and relative parts, so two spellings of one file share a
    // counter; when it fails, the path as given is the key.
    auto canonical = std::filesystem::weakly_canonical(path, ec).string();
    std::lock_guard lock(mutex);
    auto& counter = counters[ec ? path : canonical];
    // Counters are never removed from the map, so a file opened again later continues its count
    // instead of starting over at 0.
    if (!counter) counter = std::make_shared<std::atomic<std::uint64_t>>(0);
    return counter;
}

const char* columnType(PropertyKind kind) {
    switch (kind) {
    // Text and number columns reject NULL and default to '' and 0. Every other kind is a nullable
    // TEXT column, so a missing value reads back as nullopt.
    case PropertyKind::Text: return "TEXT NOT NULL DEFAULT ''";
    case PropertyKind::Integer:
    case PropertyKind::Bool: return "INTEGER NOT NULL DEFAULT 0";
    default: return "TEXT";
    }
}

// Column names in schema.columns() order, each prefixed with `alias.` when an alias is given;
// readRow reads cells in this same order.
std::string columnList(const ObjectSchema& schema, const std::string& alias) {
    std::string out;
    for (auto index : schema.columns()) {
        if (!out.empty()) out += ", ";
        out += alias.empty() ? schema.columnName(index) : alias + "." + schema.columnName(index);
    }
    return out;
}

// Keys bound into one IN (...) list; far below SQLite's limit on bound parameters.
constexpr std::size_t kKeysPerStatement = 256;

// Rows written by one INSERT of a batch, and the most fields a type may have to be stored by
// fields (the fields are one bit each in the key of the prepared statement).
constexpr std::size_t kRowsPerStatement = 64;
// The row count of a batch is shifted past these 32 bits in the StoreRows statement key, so field
// bits and the count never overlap.
constexpr std::size_t kMaxStoredFields = 32;

// `texts` as a JSON array of strings, for json_each().
std::string jsonArray(const std::vector<std::string>& texts) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "[";
    for (const auto& text : texts) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (unsigned char c : text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '"';
    }
    return out + "]";
}

// The IN lists come in a few lengths (8, 16, 32, ... up to kKeysPerStatement) so that the
// prepared statements stay few; the places past the keys are bound to NULL, which matches nothing.
std::size_t listLength(std::size_t keys) {
    // For 20 keys the length goes 8, 16, 32, so 32 places are bound and 12 stay NULL. 300 keys
    // would give 512, capped at 256, which is why callers cut keys into chunks of
    // kKeysPerStatement first.
    std::size_t length = 8;
    while (length < keys) length *= 2;
    return std::min(length, kKeysPerStatement);
}

std::string placeholders(std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += i ? ", ?" : "?";
    return out;
}

std::optional<Value> readCell(PropertyKind kind, sqlite::Statement& statement, int column) {
    // A NULL cell is nullopt whatever its kind. Integer and Bool read the integer value, with Bool
    // true for any nonzero value; every other kind reads as text.
    if (statement.isNull(column)) return std::nullopt;
    switch (kind) {
    case PropertyKind::Integer: return Value(std::in_place_type<std::int64_t>, statement.integer(column));
    case PropertyKind::Bool: return Value(std::in_place_type<bool>, statement.integer(column) != 0);
    default: return Value(std::in_place_type<std::string>, statement.text(column));
    }
}

Row readRow(const ObjectSchema& schema, sqlite::Statement& statement) {
    Row row;
    row.reserve(schema.columns().size());
    int column = 0;
    // Cells are read from result column 0 on, in schema.columns() order to match columnList. Extra
    // selected columns after them, such as _order, are not read here.
    for (auto index : schema.columns()) row.push_back(readCell(schema.property(index).kind, statement, column++));
    return row;
}

}  // namespace

void Database::setDefaultConfiguration(Configuration newConfiguration) {
    std::lock_guard lock(configurationMutex);
    // The new generation makes each thread's next open() build a new handle. Handles already given
    // out keep the configuration they were opened with.
    configuration = std::move(newConfiguration);
    ++configurationGeneration;
}

Configuration Database::defaultConfiguration() {
    std::lock_guard lock(configurationMutex);
    return configuration;
}

void Database::makeThreadSlot() {
    // Referencing the thread_local makes this thread set up its slot now; no handle is opened.
    [[maybe_unused]] const ThreadHandle& slot = threadHandle;
}

std::shared_ptr<Database> Database::open(std::string* error) {
    Configuration current;
    std::uint64_t generation;
    {
        std::lock_guard lock(configurationMutex);
        current = configuration;
        generation = configurationGeneration;
    }
    // A cached handle is reused only when the configuration has not changed since it was opened.
    // Otherwise the slot is emptied first, so a failed open leaves no stale handle behind.
    if (threadHandle.handle && threadHandle.generation == generation) return threadHandle.handle;
    threadHandle = {};
    auto handle = open(current, error);
    if (handle) threadHandle = {handle, generation};
    return handle;
}

std::shared_ptr<Database> Database::open(const Configuration& settings, std::string* error) {
    std::string path = settings.path.empty() ? defaultDatabasePath() : settings.path;
    if (path.empty()) {
        if (error) *error = "there is no data folder to keep the database in";
        return nullptr;
    }
    std::error_code ec;
    auto folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) privatefiles::makeFolder(folder, ec);
    // Made here with mode 0600 (SQLite would make it readable by every user); SQLite gives its
    // journal files the mode of the database file.
    privatefiles::makeFileIfMissing(path);
    // Taken before the connection opens: the first use removes the record of the last clean close.
    auto fileUse = cleanclose::use(path);
    // On failure here, fileUse is released on return, which ends this use of the file.
    auto connection = sqlite::Connection::open(path, error);
    if (!connection) return nullptr;
    // Kept in a shared_ptr because accessors and stored objects hold the handle through
    // shared_from_this().
    std::shared_ptr<Database> handle(new Database(std::move(fileUse), std::move(*connection), path));
    try {
        // The busy timeout follows the opening thread. That thread is also the only one that may
        // use the handle, so the timeout never needs changing.
        handle->prepareConnection(dispatch::isMainThread() ? settings.mainThreadBusyTimeout : settings.busyTimeout,
                                  settings);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    if (!handle->prepareSchema(settings, error)) return nullptr;
    return handle;
}

Database::Database(std::shared_ptr<void> fileUse, sqlite::Connection connection, std::string path)
    : fileUse_(std::move(fileUse)),
      connection_(std::move(connection)),
      path_(std::move(path)),
      owner_(std::this_thread::get_id()),
      commits_(commitCounter(path_)) {}

Database::~Database() = default;

void Database::prepareConnection(std::chrono::milliseconds busyTimeout, const Configuration& settings) {
    connection_.setBusyTimeout(static_cast<int>(busyTimeout.count()));
    // A file of a newer version or of another program is refused before anything is written to
    // it, the journal mode included.
    refuseNewer(schemaVersion(), settings);
    refuseOtherProgram(settings);
    // WAL lets readers go on during another connection's write, which the lock-free checks in
    // prepareSchema rely on. NORMAL syncs less often than FULL.
    connection_.exec("PRAGMA journal_mode = WAL");
    connection_.exec("PRAGMA synchronous = NORMAL");
    // What is deleted or overwritten is zeroed, not left in the free space of its page or in a
    // free page: the user's data must be gone from the file once it is forgotten (checkpoint()).
    connection_.exec("PRAGMA secure_delete = ON");
    registerCaseFoldingFunctions(connection_.get());
}

bool Database::checkpoint(std::string* error) {
    checkThread();
    // A checkpoint is refused inside this handle's own write transaction, with a message instead
    // of a SQLite error.
    if (inWrite_) {
        if (error) *error = "a checkpoint cannot run inside a write transaction";
        return false;
    }
    int logFrames = 0;
    int movedFrames = 0;
    // TRUNCATE copies the whole log into the file and cuts the log to zero bytes. With
    // secure_delete on, removed data then leaves both files.
    const int result = sqlite3_wal_checkpoint_v2(connection_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames,
                                                 &movedFrames);
    if (result == SQLITE_OK) return true;
    if (error) *error = std::string("the checkpoint did not end: ") + sqlite3_errmsg(connection_.get());
    return false;
}

std::vector<const ObjectSchema*> Database::missingTables(const std::vector<const ObjectSchema*>& types) {
    std::set<std::string> present;
    {
        sqlite::Statement names(connection_.get(), "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (names.step()) present.insert(names.text(0));
    }
    std::vector<const ObjectSchema*> missing;
    for (const auto* type : types) {
        // A type counts as present only when its own table and each of its list tables (named
        // type_property) exist. One missing list table puts the whole type in the result.
        bool complete = present.count(type->name()) > 0;
        for (std::size_t index = 0; complete && index < type->properties().size(); ++index) {
            if (type->property(index).kind == PropertyKind::List)
                complete = present.count(type->name() + "_" + type->property(index).name) > 0;
        }
        if (!complete) missing.push_back(type);
    }
    return missing;
}

void Database::refuseNewer(std::uint64_t stored, const Configuration& settings) {
    // A configured version of 0 accepts any stored version. Otherwise a file at version 5 opened
    // with version 4 throws, while a file at 3 passes and is left for the migration.
    if (settings.schemaVersion != 0 && stored > settings.schemaVersion)
        throw Error("database file is at schema version " + std::to_string(stored) + ", newer than " +
                    std::to_string(settings.schemaVersion));
}

FileOwner::Verdict Database::refuseOtherProgram(const Configuration& settings) {
    const auto owner = fileOwner(connection_.get(), settings);
    if (owner.verdict == FileOwner::Verdict::otherProgram)
        throw Error("database file is another program's: " + owner.reason);
    return owner.verdict;
}

bool Database::prepareSchema(const Configuration& settings, std::string* error) {
    // With no mark configured, any file counts as marked; otherwise the stored application_id must
    // equal the configured one.
    auto marked = [&] {
        return settings.applicationId == 0 ||
               static_cast<std::uint32_t>(connection_.queryInteger("PRAGMA application_id")) == settings.applicationId;
    };
    // Reading the version, the mark and the table names takes no lock in WAL mode, so an open of
    // a file that is ready never waits behind another connection's write.
    try {
        auto stored = schemaVersion();
        refuseNewer(stored, settings);
        bool current = settings.schemaVersion == 0 || stored == settings.schemaVersion;
        // Fast path: nothing needs writing, so no write lock is taken. All configured types go
        // into tables_, so later ensureTable calls for them return at once.
        if (current && marked() && missingTables(settings.objectTypes).empty()) {
            tables_.insert(settings.objectTypes.begin(), settings.objectTypes.end());
            return true;
        }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    // Otherwise all the work is done again inside BEGIN IMMEDIATE, which holds the write lock, so
    // two processes opening an old file migrate it only once.
    return transaction(
        [&] {
            // Read again under the lock: another connection may have done the work meanwhile.
            auto stored = schemaVersion();
            refuseNewer(stored, settings);
            // A new file, or the app's own from before the mark, gets the mark.
            if (refuseOtherProgram(settings) == FileOwner::Verdict::unmarked)
                connection_.exec("PRAGMA application_id = " + std::to_string(settings.applicationId));
            bool migrate = settings.schemaVersion != 0 && stored < settings.schemaVersion;
            if (migrate) {
                // A file with nothing in sqlite_master is new: it skips the migration and only
                // gets its tables and its version.
                bool fresh = connection_.queryInteger("SELECT count(*) FROM sqlite_master") == 0;
                if (!fresh && settings.migration) settings.migration(*this, stored);
            }
            for (const auto* type : settings.objectTypes) ensureTable(*type);
            // The version is stored last, in the same transaction. A migration that throws
            // therefore leaves the old version, and the next open runs it again.
            if (migrate) connection_.exec("PRAGMA user_version = " + std::to_string(settings.schemaVersion));
        },
        error);
}

bool Database::transaction(const std::function<void()>& body, std::string* error) {
    try {
        checkThread();
        // IMMEDIATE takes the write lock at once, so a busy database fails here, after the busy
        // timeout, rather than partway through the body.
        connection_.exec("BEGIN IMMEDIATE");
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    inWrite_ = true;
    transactionLost_ = false;
    // What is read from here on is told apart from anything read before the transaction.
    ++localChanges_;
    Stamp last;
    try {
        body();
        // SQLite may have ended the transaction on its own, and transactionLost_ is set when a
        // nested savepoint could not roll back. Either way the body's work cannot be committed
        // whole, so the call fails.
        if (transactionLost_ || !connection_.inTransaction())
            throw Error("the write transaction was rolled back by the database");
        // Taken before COMMIT: finishWrite compares its commit count with the shared counter to
        // decide whether rows read during the transaction still count as current afterwards.
        last = stamp();
        connection_.exec("COMMIT");
    } catch (const std::exception& e) {
        abandonTransaction();
        if (error) *error = e.what();
        return false;
    } catch (...) {
        abandonTransaction();
        console::line("database write rolled back: the body threw an unknown exception");
        throw;
    }
    inWrite_ = false;
    finishWrite(true, last);
    return true;
}

void Database::abandonTransaction() {
    // Rolls back only while a transaction is still open, since SQLite may already have ended it. A
    // failing ROLLBACK is ignored because the state below is reset either way.
    if (connection_.inTransaction()) {
        try { connection_.exec("ROLLBACK"); } catch (const std::exception&) {}
    }
    inWrite_ = false;
    transactionLost_ = false;
    savepoints_ = 0;
    finishWrite(false, {});
}

bool Database::savepoint(const std::function<void()>& body, std::string* error) {
    if (transactionLost_) {
        if (error) *error = "the write transaction was rolled back by the database";
        return false;
    }
    // Names are numbered by depth (nested1, nested2, ...), so a nested savepoint never shares the
    // name of the one around it.
    const std::string name = "nested" + std::to_string(savepoints_ + 1);
    try {
        connection_.exec("SAVEPOINT " + name);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    ++savepoints_;
    // The current lengths of firstStored_ and tablesCreatedInWrite_ mark where this savepoint
    // began, so a rollback undoes only what was stored or created inside it.
    const auto firstStoredMark = firstStored_.size();
    const auto tablesMark = tablesCreatedInWrite_.size();
    auto rollBack = [&] {
        // ROLLBACK TO undoes the work but keeps the savepoint, so RELEASE follows to pop it. If
        // either fails, or the transaction is already gone, the whole transaction is marked lost
        // and the outer write fails too.
        if (!transactionLost_ && connection_.inTransaction()) {
            try {
                connection_.exec("ROLLBACK TO " + name);
                connection_.exec("RELEASE " + name);
            } catch (const std::exception&) {
                transactionLost_ = true;
            }
        } else {
            transactionLost_ = true;
        }
        --savepoints_;
        ++localChanges_;
        forgetSince(firstStoredMark, tablesMark);
    };
    try {
        ++localChanges_;
        body();
        if (transactionLost_ || !connection_.inTransaction())
            throw Error("the write transaction was rolled back by the database");
        connection_.exec("RELEASE " + name);
    } catch (const std::exception& e) {
        rollBack();
        if (error) *error = e.what();
        return false;
    } catch (...) {
        rollBack();
        throw;
    }
    --savepoints_;
    return true;
}

void Database::forgetSince(std::size_t firstStoredMark, std::size_t tablesMark) {
    for (auto index = firstStoredMark; index < firstStored_.size(); ++index) {
        auto& state = firstStored_[index];
        // Objects stored after the mark lose their handle and key and become standalone again;
        // their in-memory values, links and lists stay.
        state->database.reset();
        state->key.clear();
        state->rowLoaded = false;
    }
    firstStored_.resize(std::min(firstStoredMark, firstStored_.size()));
    // Tables created after the mark leave tables_ because the rollback removed them, so the next
    // ensureTable creates them again.
    for (auto index = tablesMark; index < tablesCreatedInWrite_.size(); ++index) tables_.erase(tablesCreatedInWrite_[index]);
    tablesCreatedInWrite_.resize(std::min(tablesMark, tablesCreatedInWrite_.size()));
}

std::uint64_t Database::schemaVersion() {
    checkThread();
    return static_cast<std::uint64_t>(connection_.queryInteger("PRAGMA user_version"));
}

// Statements are cached by their SQL text for the life of the handle. The returned reference stays
// valid as the map grows because each statement sits in its own unique_ptr.
sqlite::Statement& Database::statement(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return *it->second;
    auto statement = std::make_unique<sqlite::Statement>(connection_.get(), sql);
    return *statements_.emplace(sql, std::move(statement)).first->second;
}

void Database::checkThread() const {
    // The connection and the statement caches have no lock of their own, so any thread but the
    // opener's is refused.
    if (std::this_thread::get_id() != owner_)
        throw Error("database handle used on a thread other than the one that opened it");
}

void Database::requireWrite(std::string_view action, const ObjectSchema* schema, std::size_t property) const {
    checkThread();
    // Once the transaction is lost, a write throws instead of running.
    if (inWrite_ && transactionLost_) throw Error("the write transaction was rolled back by the database");
    if (inWrite_) return;
    std::string message(action);
    if (schema) {
        message += " " + schema->name();
        if (property < schema->properties().size()) message += "." + schema->property(property).name;
    }
    throw Error(message + " outside a write transaction");
}

template <class MakeSql>
sqlite::Statement& Database::statementFor(const ObjectSchema& schema, Sql kind, std::size_t property,
                                          MakeSql&& makeSql) {
    // The key is (schema, kind, number). The number tells statements of one kind apart: a property
    // index, a list length or a field mask. makeSql runs only when the key is not yet cached.
    SqlKey key{&schema, kind, property};
    auto it = typeStatements_.find(key);
    if (it != typeStatements_.end()) return *it->second;
    auto& prepared = statement(makeSql());
    typeStatements_.emplace(key, &prepared);
    return prepared;
}

Stamp Database::stamp() {
    checkThread();
    // Pairs the file's shared commit count with this handle's local change count; a change in
    // either means something may have changed since the stamp was taken.
    return Stamp{commits_->load(std::memory_order_acquire), localChanges_};
}

bool Database::write(const std::function<void()>& body, std::string* error) {
    std::string reason;
    // The thread is compared without checkThread, so a call from another thread goes to
    // transaction(). There checkThread throws, and the call is reported as a failure.
    const bool nested = std::this_thread::get_id() == owner_ && inWrite_;
    bool committed = nested ? savepoint(body, &reason) : transaction(body, &reason);
    if (!committed) {
        console::line(std::string(nested ? "nested database write rolled back: " : "database write failed: ") + reason);
        if (error) *error = reason;
    }
    return committed;
}

bool Database::isCurrent(const Stamp& seen) {
    const Stamp now = stamp();
    // Besides exact equality, a stamp taken just before this handle's last COMMIT still counts as
    // current against the stamp recorded right after it. For example, seen {7,12} with carried_
    // {{7,12},{8,13}} and now {8,13} is current.
    return seen == now || (carried_ && seen == carried_->read && now == carried_->committed);
}

void Database::finishWrite(bool committed, const Stamp& last) {
    carried_.reset();
    if (committed) {
        // The rows read after the transaction's last change are the committed ones, unless
        // another handle committed between this COMMIT and the count (then the counter had
        // moved on from what the transaction saw, and they are read again).
        const auto before = commits_->fetch_add(1, std::memory_order_acq_rel);
        ++localChanges_;
        // Example: the transaction saw 7, and fetch_add also finds 7, so no one else committed
        // between, and carried_ maps {7,n} to {8,n'}. Had another handle already moved the counter
        // to 8, before would be 8 and nothing is carried.
        if (before == last.commits) carried_ = CarriedStamp{last, Stamp{before + 1, localChanges_}};
        for (auto& state : firstStored_) {
            // The objects first stored in this transaction give up their in-memory values, links
            // and lists; the committed rows now hold them.
            state->values.clear();
            state->links.clear();
            state->lists.clear();
        }
        firstStored_.clear();
        tablesCreatedInWrite_.clear();
    } else {
        ++localChanges_;
        // Objects first stored in the transaction turn standalone again, and tables created
        // in it are gone again.
        forgetSince(0, 0);
    }
}

void Database::ensureTable(const ObjectSchema& schema) {
    // tables_ remembers which schemas this connection has already ensured, so the table statements
    // run once per type per handle unless a rollback forgets them.
    if (tables_.count(&schema)) return;
    checkThread();
    // _order, an INTEGER PRIMARY KEY, is the rowid, and selects sort by it. The object's key is a
    // separate UNIQUE column, which the upserts' ON CONFLICT needs.
    std::string sql = "CREATE TABLE IF NOT EXISTS " + schema.tableName() + " (\"_order\" INTEGER PRIMARY KEY";
    for (auto index : schema.columns()) {
        sql += ", " + schema.columnName(index) + " " + columnType(schema.property(index).kind);
        if (index == schema.primaryKeyIndex()) sql += " UNIQUE";
    }
    sql += ");";
    for (std::size_t index = 0; index < schema.properties().size(); ++index) {
        if (schema.property(index).kind != PropertyKind::List) continue;
        // Each list property gets a WITHOUT ROWID table keyed by (owner, position), so one owner's
        // items are stored together in position order.
        sql += "CREATE TABLE IF NOT EXISTS " + schema.listTableName(index) +
               " (owner TEXT NOT NULL, position INTEGER NOT NULL, item TEXT NOT NULL,"
               " PRIMARY KEY (owner, position)) WITHOUT ROWID;";
    }
    connection_.exec(sql);
    tables_.insert(&schema);
    // Recorded so that a rollback of the write, which undoes the CREATE, also forgets the table.
    if (inWrite_) tablesCreatedInWrite_.push_back(&schema);
}

std::optional<Accessor> Database::accessorFor(const ObjectSchema& schema, std::string_view key) {
    auto row = loadRow(schema, key);
    if (!row) return std::nullopt;
    return Accessor{shared_from_this(), std::string(key), std::move(row), stamp()};
}

std::optional<Row> Database::loadRow(const ObjectSchema& schema, std::string_view key) {
    ensureTable(schema);
    // SelectByKey uses number 0, so each type has one such statement.
    auto& select = statementFor(schema, Sql::SelectByKey, 0, [&] {
        return "SELECT " + columnList(schema, "") + " FROM " + schema.tableName() + " WHERE " +
               schema.columnName(schema.primaryKeyIndex()) + " = ?";
    });
    sqlite::StatementUse use(select);
    use->bindText(1, key);
    ++readQueries_;
    if (!use->step()) return std::nullopt;
    return readRow(schema, *use);
}

std::vector<Accessor> Database::accessorsFor(const ObjectSchema& schema, const std::vector<std::string>& keys) {
    checkThread();
    ensureTable(schema);
    std::vector<Accessor> found;
    // The key's position among the stored columns, dereferenced without a check, so the primary
    // key must be one of those columns.
    const auto keyColumn = *schema.columnOf(schema.primaryKeyIndex());
    // One stamp, taken before the select, is shared by every result.
    const Stamp now = stamp();
    selectByKeys(schema, keys, [&](sqlite::Statement& row) {
        auto values = readRow(schema, row);
        auto key = std::get<std::string>(*values[keyColumn]);
        found.push_back(Accessor{shared_from_this(), std::move(key), std::move(values), now});
    });
    return found;
}

void Database::selectByKeys(const ObjectSchema& schema, const std::vector<std::string>& keys,
                            const std::function<void(sqlite::Statement&)>& eachRow) {
    // Keys go in chunks of at most 256; 600 keys run as 256, 256 and 88, and the last chunk binds
    // a list of 128 places. Rows come back in whatever order SQLite picks, and a key with no row
    // gives none.
    for (std::size_t first = 0; first < keys.size(); first += kKeysPerStatement) {
        const auto count = std::min(kKeysPerStatement, keys.size() - first);
        const auto length = listLength(count);
        // The list length is the statement number, so each of the few lengths is prepared once per
        // type.
        auto& query = statementFor(schema, Sql::SelectByKeys, length, [&] {
            return "SELECT " + columnList(schema, "") + ", \"_order\" FROM " + schema.tableName() + " WHERE " +
                   schema.columnName(schema.primaryKeyIndex()) + " IN (" + placeholders(length) + ")";
        });
        sqlite::StatementUse use(query);
        for (std::size_t i = 0; i < count; ++i) use->bindText(static_cast<int>(i + 1), keys[first + i]);
        ++readQueries_;
        while (use->step()) eachRow(*use);
    }
}

std::vector<Accessor> Database::storeRows(const ObjectSchema& schema, const std::vector<std::size_t>& fields,
                                          std::vector<std::vector<Value>> rows) {
    requireWrite("storing", &schema);
    // Everything is checked before anything is written.
    if (schema.properties().size() > kMaxStoredFields)
        throw Error("type " + schema.name() + " has too many fields to store at once");
    std::size_t mask = 0;
    std::optional<std::size_t> keyAt;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto field = fields[i];
        // Each field must be a scalar property that appears once. Fields {0, 2, 0} throw at the
        // second 0 because bit 0 is already set.
        if (field >= schema.properties().size() || !schema.property(field).isScalar() ||
            (mask & (std::size_t{1} << field)))
            throw Error("type " + schema.name() + " cannot store field number " + std::to_string(field) + " by value");
        mask |= std::size_t{1} << field;
        if (field == schema.primaryKeyIndex()) keyAt = i;
    }
    // The key field is required: conflicts are resolved on it, and the returned rows are matched
    // to the given ones by it.
    if (!keyAt) throw Error("storing " + schema.name() + " by fields needs its " + schema.primaryKey());
    for (const auto& row : rows) {
        if (row.size() != fields.size()) throw Error("a row of " + schema.name() + " does not match its fields");
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (!valueFits(schema.property(fields[i]).kind, row[i]))
                throw Error("wrong kind of value for " + schema.name() + "." + schema.property(fields[i]).name);
        }
    }
    ensureTable(schema);

    // The distinct keys in order of first appearance, each with the values of its last row.
    std::vector<std::vector<Value>> distinct;
    distinct.reserve(rows.size());
    std::unordered_map<std::string, std::size_t> slots;
    slots.reserve(rows.size());
    for (auto& row : rows) {
        // Example: rows with keys a, b, a give [a, b], where a keeps its first place but takes the
        // third row's values.
        auto [slot, added] = slots.try_emplace(std::get<std::string>(row[*keyAt]), distinct.size());
        if (added) distinct.push_back(std::move(row));
        else distinct[slot->second] = std::move(row);
    }

    // The statements give back the key, the place in the order and the fields they were not
    // given; the rest of each row is the values written.
    const auto& columns = schema.columns();
    std::vector<std::size_t> unwritten;  // column numbers
    // Positions in columns() whose property is not among the fields. For stored properties {0, 1,
    // 2} and fields {0, 2}, unwritten is {1}.
    for (std::size_t column = 0; column < columns.size(); ++column)
        if (!(mask & (std::size_t{1} << columns[column]))) unwritten.push_back(column);
    struct Stored {
        std::int64_t order;
        std::size_t slot;
        Row row;
    };
    std::vector<Stored> stored;
    stored.reserve(distinct.size());
    std::vector<bool> written(distinct.size(), false);
    auto keepWritten = [&](sqlite::Statement& statement) {
        // RETURNING gives the key in result column 0, _order in 1 and the unwritten columns from 2
        // on, in the order of unwritten.
        const auto slot = slots.at(statement.text(0));
        Row row(columns.size());
        for (std::size_t i = 0; i < unwritten.size(); ++i)
            row[unwritten[i]] = readCell(schema.property(columns[unwritten[i]]).kind, statement, static_cast<int>(i + 2));
        stored.push_back(Stored{statement.integer(1), slot, std::move(row)});
        written[slot] = true;
    };
    for (std::size_t first = 0; first < distinct.size();) {
        // Statements of 1, 2, 4, ... rows, so that a few prepared ones serve every batch.
        std::size_t count = 1;
        while (count * 2 <= std::min(kRowsPerStatement, distinct.size() - first)) count *= 2;
        // The field mask plus the row count shifted above the field bits, so each pair of field
        // set and batch size has its own prepared statement.
        auto& upsert = statementFor(schema, Sql::StoreRows, mask | (count << kMaxStoredFields), [&] {
            std::string names, row, updates, differences;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const auto column = schema.columnName(fields[i]);
                names += i ? ", " : "";
                names += column;
                row += i ? ", ?" : "(?";
                if (fields[i] == schema.primaryKeyIndex()) continue;
                updates += updates.empty() ? "" : ", ";
                updates += column + " = excluded." + column;
                differences += differences.empty() ? "" : " OR ";
                // IS NOT compares NULLs as values: NULL against NULL counts as equal, and a value
                // against NULL as different.
                differences += schema.tableName() + "." + column + " IS NOT excluded." + column;
            }
            row += ")";
            std::string values;
            for (std::size_t i = 0; i < count; ++i) {
                values += i ? ", " : "";
                values += row;
            }
            std::string returned = schema.columnName(schema.primaryKeyIndex()) + ", \"_order\"";
            for (auto column : unwritten) returned += ", " + schema.columnName(columns[column]);
            // A stored object whose fields are all equal is left alone and gives back no row.
            return "INSERT INTO " + schema.tableName() + " (" + names + ") VALUES " + values + " ON CONFLICT(" +
                   schema.columnName(schema.primaryKeyIndex()) + ") DO " +
                   (updates.empty() ? "NOTHING" : "UPDATE SET " + updates + " WHERE " + differences) +
                   " RETURNING " + returned;
        });
        sqlite::StatementUse use(upsert);
        int parameter = 1;
        for (std::size_t i = 0; i < count; ++i) {
            // Parameters run row by row, each row in field order, for count rows at a time.
            for (const auto& value : distinct[first + i]) use->bindUncopied(parameter++, value);
        }
        while (use->step()) keepWritten(*use);
        first += count;
    }
    // Only rows that were inserted or actually changed come back, so a batch that changes nothing
    // leaves localChanges_ alone.
    if (!stored.empty()) ++localChanges_;
    for (auto& entry : stored) {
        auto& values = distinct[entry.slot];
        // The written fields come from the caller's values; RETURNING gave only the rest.
        for (std::size_t i = 0; i < fields.size(); ++i) entry.row[*schema.columnOf(fields[i])] = std::move(values[i]);
    }

    // The objects that were left alone are read as they are stored.
    if (stored.size() < distinct.size()) {
        std::vector<std::string> unchanged;
        for (std::size_t slot = 0; slot < distinct.size(); ++slot)
            if (!written[slot]) unchanged.push_back(std::get<std::string>(distinct[slot][*keyAt]));
        const auto keyColumn = *schema.columnOf(schema.primaryKeyIndex());
        // The selectByKeys query puts _order right after the stored columns, so its index equals
        // their count.
        const int orderColumn = static_cast<int>(columns.size());
        selectByKeys(schema, unchanged, [&](sqlite::Statement& statement) {
            auto row = readRow(schema, statement);
            const auto slot = slots.at(std::get<std::string>(*row[keyColumn]));
            stored.push_back(Stored{statement.integer(orderColumn), slot, std::move(row)});
        });
    }

    // Accessors come out in _order, not in the order the rows were given.
    std::sort(stored.begin(), stored.end(), [](const Stored& a, const Stored& b) { return a.order < b.order; });
    std::vector<Accessor> accessors;
    accessors.reserve(stored.size());
    const Stamp now = stamp();
    const auto self = shared_from_this();
    const auto keyColumn = *schema.columnOf(schema.primaryKeyIndex());
    for (auto& entry : stored) {
        auto key = std::get<std::string>(*entry.row[keyColumn]);
        accessors.push_back(Accessor{self, std::move(key), std::move(entry.row), now});
    }
    return accessors;
}

void Database::updateColumnExcept(const ObjectSchema& schema, const Predicate& predicate,
                                  const std::vector<std::string>& keptKeys, std::size_t property, const Value& value) {
    requireWrite("setting", &schema, property);
    ensureTable(schema);
    // The value is bound first, then the predicate appends its own values, and the JSON array of
    // kept keys comes last, matching the order of the placeholders in the SQL.
    std::vector<Value> binds{value};
    const auto table = schema.tableName();
    // The kept keys travel as one JSON array, so any number of them fits one statement.
    std::string sql = "UPDATE " + table + " SET " + schema.columnName(property) + " = ? WHERE " +
                      predicate.sql(schema, table, binds) + " AND " + table + "." +
                      schema.columnName(schema.primaryKeyIndex()) + " NOT IN (SELECT value FROM json_each(?))";
    binds.emplace_back(jsonArray(keptKeys));
    // Cached by its text, so each distinct predicate SQL gets its own prepared statement.
    auto& update = statement(sql);
    sqlite::StatementUse use(update);
    for (std::size_t i = 0; i < binds.size(); ++i) use->bind(static_cast<int>(i + 1), binds[i]);
    use->step();
    // Counted as a local change only when the statement touched at least one row.
    if (connection_.changes() > 0) ++localChanges_;
}

void Database::updateColumns(const ObjectSchema& schema, std::string_view key,
                             const std::vector<std::pair<std::size_t, Value>>& values) {
    requireWrite("setting", &schema);
    if (values.empty()) return;
    ensureTable(schema);
    // In field order, so that one set of fields always makes the same statement, prepared once.
    auto columns = values;
    // Fields {3, 1} and {1, 3} both sort to (1, 3) with mask 0b1010, so they share one statement.
    std::sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t mask = 0;
    for (const auto& column : columns) {
        // Each field index needs a bit in the size_t mask; an index at or above its bit width
        // throws.
        if (column.first >= sizeof(mask) * 8) throw Error("type " + schema.name() + " has too many fields to set at once");
        mask |= std::size_t{1} << column.first;
    }
    // The row is compared in the statement itself, so an unchanged object writes nothing and
    // no stored row has to be read first.
    auto& update = statementFor(schema, Sql::UpdateColumns, mask, [&] {
        std::string assignments, differences;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const auto column = schema.columnName(columns[i].first);
            std::string parameter = "?";
            // Numbered parameters let each value appear in both SET and the comparison while it is
            // bound once: ?1 is the key, and ?2 on are the fields in sorted order.
            parameter += std::to_string(i + 2);
            assignments += i ? ", " : "";
            assignments += column + " = " + parameter;
            differences += i ? " OR " : "";
            differences += column + " IS NOT " + parameter;
        }
        return "UPDATE " + schema.tableName() + " SET " + assignments + " WHERE " +
               schema.columnName(schema.primaryKeyIndex()) + " = ?1 AND (" + differences + ")";
    });
    sqlite::StatementUse use(update);
    use->bindText(1, key);
    int parameter = 2;
    for (const auto& [property, value] : columns) use->bind(parameter++, value);
    use->step();
    // When the values equal the stored ones, the IS NOT test matches no row, so nothing counts as
    // changed.
    if (connection_.changes() > 0) ++localChanges_;
}

void Database::updateColumnForKeys(const ObjectSchema& schema, const std::vector<std::string>& keys,
                                   std::size_t property, const Value& value) {
    requireWrite("setting", &schema, property);
    ensureTable(schema);
    for (std::size_t first = 0; first < keys.size(); first += kKeysPerStatement) {
        const auto count = std::min(kKeysPerStatement, keys.size() - first);
        // Built as text on each chunk; the same text finds the cached statement, so only the few
        // list lengths are prepared.
        auto& update = statement("UPDATE " + schema.tableName() + " SET " + schema.columnName(property) +
                                 " = ? WHERE " + schema.columnName(schema.primaryKeyIndex()) + " IN (" +
                                 placeholders(listLength(count)) + ")");
        sqlite::StatementUse use(update);
        use->bind(1, value);
        for (std::size_t i = 0; i < count; ++i) use->bindText(static_cast<int>(i + 2), keys[first + i]);
        use->step();
    }
    // Counted as a change even when no row matched, since changes() is not checked here.
    ++localChanges_;
}

void Database::updateColumn(const ObjectSchema& schema, std::string_view key, std::size_t property,
                            const std::optional<Value>& value) {
    requireWrite("setting", &schema, property);
    ensureTable(schema);
    auto& update = statementFor(schema, Sql::UpdateColumn, property, [&] {
        return "UPDATE " + schema.tableName() + " SET " + schema.columnName(property) + " = ? WHERE " +
               schema.columnName(schema.primaryKeyIndex()) + " = ?";
    });
    sqlite::StatementUse use(update);
    // An empty optional stores NULL, which only the nullable columns take; Text, Integer and Bool
    // columns are NOT NULL.
    if (value) use->bind(1, *value);
    else use->bindNull(1);
    use->bindText(2, key);
    use->step();
    ++localChanges_;
}

// With a scope, the rows are the list's items joined to their objects, in list position order; an
// item with no matching row drops out. Without a scope, the rows are all rows in _order.
std::vector<Row> Database::select(const ObjectSchema& schema, const Predicate* predicate, const ListScope* scope) {
    ensureTable(schema);
    std::vector<Value> binds;
    std::string sql = "SELECT " + columnList(schema, "t") + " FROM ";
    if (scope) {
        ensureTable(*scope->owner);
        sql += scope->owner->listTableName(scope->property) + " l JOIN " + schema.tableName() + " t ON t." +
               schema.columnName(schema.primaryKeyIndex()) + " = l.item WHERE l.owner = ?";
        // The owner key is bound first because l.owner = ? comes before the predicate's
        // placeholders.
        binds.push_back(scope->ownerKey);
    } else {
        // WHERE 1 lets a predicate always be appended with AND.
        sql += schema.tableName() + " t WHERE 1";
    }
    if (predicate) sql += " AND " + predicate->sql(schema, "t", binds);
    sql += scope ? " ORDER BY l.position" : " ORDER BY t.\"_order\"";

    auto& query = statement(sql);
    sqlite::StatementUse use(query);
    for (std::size_t i = 0; i < binds.size(); ++i) use->bind(static_cast<int>(i + 1), binds[i]);
    std::vector<Row> rows;
    ++readQueries_;
    while (use->step()) rows.push_back(readRow(schema, *use));
    return rows;
}

void Database::removeRows(const ObjectSchema& schema, const Predicate* predicate) {
    requireWrite("removing", &schema);
    // Removal is refused, before anything is deleted, for any type that has a list property.
    for (const auto& property : schema.properties())
        if (property.kind == PropertyKind::List) throw Error("objects of " + schema.name() + " have lists and cannot be removed");
    ensureTable(schema);
    std::vector<Value> binds;
    const auto table = schema.tableName();
    std::string sql = "DELETE FROM " + table + " WHERE 1";
    // With no predicate, every row of the type is deleted.
    if (predicate) sql += " AND " + predicate->sql(schema, table, binds);
    auto& remove = statement(sql);
    sqlite::StatementUse use(remove);
    for (std::size_t i = 0; i < binds.size(); ++i) use->bind(static_cast<int>(i + 1), binds[i]);
    use->step();
    if (connection_.changes() > 0) ++localChanges_;
}

std::vector<std::string> Database::listItems(const ListScope& scope) {
    ensureTable(*scope.owner);
    auto& query = statementFor(*scope.owner, Sql::ListItems, scope.property, [&] {
        return "SELECT item FROM " + scope.owner->listTableName(scope.property) + " WHERE owner = ? ORDER BY position";
    });
    sqlite::StatementUse use(query);
    use->bindText(1, scope.ownerKey);
    std::vector<std::string> items;
    ++readQueries_;
    while (use->step()) items.push_back(use->text(0));
    return items;
}

std::size_t Database::listCount(const ListScope& scope) {
    ensureTable(*scope.owner);
    auto& query = statementFor(*scope.owner, Sql::ListCount, scope.property, [&] {
        return "SELECT count(*) FROM " + scope.owner->listTableName(scope.property) + " WHERE owner = ?";
    });
    sqlite::StatementUse use(query);
    use->bindText(1, scope.ownerKey);
    ++readQueries_;
    return use->step() ? static_cast<std::size_t>(use->integer(0)) : 0;
}

void Database::listAppend(const ListScope& scope, const std::string& item) {
    requireWrite("appending to", scope.owner, scope.property);
    ensureTable(*scope.owner);
    auto& insert = statementFor(*scope.owner, Sql::ListAppend, scope.property, [&] {
        auto table = scope.owner->listTableName(scope.property);
        // The position is the owner's largest plus one, or 0 for an empty list; positions 0, 1, 2
        // make the new item 3. The aggregate yields one row even when the owner has none, so the
        // insert always adds a row.
        return "INSERT INTO " + table + " (owner, position, item) SELECT ?1, coalesce(max(position) + 1, 0), ?2 FROM " +
               table + " WHERE owner = ?1";
    });
    sqlite::StatementUse use(insert);
    use->bindText(1, scope.ownerKey);
    use->bindText(2, item);
    use->step();
    ++localChanges_;
}

void Database::listClear(const ListScope& scope) {
    requireWrite("clearing", scope.owner, scope.property);
    ensureTable(*scope.owner);
    auto& remove = statementFor(*scope.owner, Sql::ListClear, scope.property, [&] {
        return "DELETE FROM " + scope.owner->listTableName(scope.property) + " WHERE owner = ?";
    });
    sqlite::StatementUse use(remove);
    use->bindText(1, scope.ownerKey);
    use->step();
    ++localChanges_;
}

std::string Database::keyForListing(const std::shared_ptr<Object>& object) {
    if (!object) throw Error("cannot list an empty object reference");
    // An object that is not yet stored is stored first so it has a key; one already stored in this
    // handle is left as it is.
    store(object);
    return object->state()->key;
}

void Database::add(const std::shared_ptr<Object>& object) {
    requireWrite("storing");
    if (!object) throw Error("cannot store an empty object reference");
    store(object);
}

void Database::store(const std::shared_ptr<Object>& object) {
    auto state = object->state();
    // An object stored in this handle is not written again. One stored in another handle throws,
    // because its key belongs to another connection.
    if (state->managed()) {
        if (state->database.get() != this)
            throw Error("object of type " + state->schema->name() + " belongs to another database handle");
        return;
    }
    // Checked after the managed test, so listing an object that is already stored needs no
    // transaction.
    requireWrite("storing");
    const ObjectSchema& schema = *state->schema;
    ensureTable(schema);
    // The key is read as a string from the object's values, so the key property must hold one.
    const std::string key = std::get<std::string>(state->values[schema.primaryKeyIndex()]);

    // Referenced objects first, so their keys are known.
    std::vector<std::optional<std::string>> linkKeys(schema.properties().size());
    for (auto index : schema.columns()) {
        if (schema.property(index).kind != PropertyKind::Object) continue;
        if (auto& link = state->links[index]) {
            // Linked objects are stored first, recursively, so that their keys can be bound in
            // this row.
            store(link);
            linkKeys[index] = link->state()->key;
        }
    }
    {
        auto& upsert = statementFor(schema, Sql::Upsert, 0, [&] {
            std::string names, placeholders, updates;
            for (auto index : schema.columns()) {
                if (!names.empty()) {
                    names += ", ";
                    placeholders += ", ";
                }
                names += schema.columnName(index);
                placeholders += "?";
                if (index == schema.primaryKeyIndex()) continue;
                if (!updates.empty()) updates += ", ";
                updates += schema.columnName(index) + " = excluded." + schema.columnName(index);
            }
            return "INSERT INTO " + schema.tableName() + " (" + names + ") VALUES (" + placeholders + ")" +
                   " ON CONFLICT(" + schema.columnName(schema.primaryKeyIndex()) + ") DO " +
                   (updates.empty() ? "NOTHING" : "UPDATE SET " + updates);
        });
        sqlite::StatementUse use(upsert);
        int parameter = 1;
        for (auto index : schema.columns()) {
            // A link column holds the linked object's key, or NULL when nothing is linked.
            if (schema.property(index).kind == PropertyKind::Object) {
                if (linkKeys[index]) use->bindText(parameter, *linkKeys[index]);
                else use->bindNull(parameter);
            } else {
                use->bind(parameter, state->values[index]);
            }
            ++parameter;
        }
        use->step();
    }
    ++localChanges_;

    for (std::size_t index = 0; index < schema.properties().size(); ++index) {
        if (schema.property(index).kind != PropertyKind::List) continue;
        ListScope scope{&schema, index, key};
        // The whole list is rewritten: its old rows are deleted, then the items are inserted
        // afresh.
        listClear(scope);
        // The list was just emptied, so its positions are known: no max() per element.
        std::int64_t position = 0;
        for (const auto& item : state->lists[index]) {
            auto text = std::get_if<std::string>(&item);
            // An item is either a key string or an object; an object is stored first through
            // keyForListing and listed by its key.
            std::string itemKey = text ? *text : keyForListing(std::get<std::shared_ptr<Object>>(item));
            auto& insert = statementFor(schema, Sql::ListInsert, index, [&] {
                return "INSERT INTO " + schema.listTableName(index) + " (owner, position, item) VALUES (?, ?, ?)";
            });
            sqlite::StatementUse use(insert);
            use->bindText(1, key);
            use->bindInteger(2, position++);
            use->bindText(3, itemKey);
            use->step();
        }
    }

    // The object now belongs to this handle under its key. firstStored_ lets a rollback make it
    // standalone again and a commit drop its in-memory values.
    state->database = shared_from_this();
    state->key = key;
    state->rowLoaded = false;
    firstStored_.push_back(state);
}

}  // namespace db
