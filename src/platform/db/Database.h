#pragma once

#include "platform/db/Configuration.h"
#include "platform/db/FileOwner.h"
#include "platform/db/ObjectSchema.h"
#include "platform/db/Row.h"
#include "platform/db/Sqlite.h"
#include "platform/db/Value.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace db {

class Object;
class Predicate;
template <class T> class Results;
template <class T> class ThreadSafeReference;
namespace detail { struct ObjectState; }

// Where a query runs: every object of a type, or the elements of one stored list.
struct ListScope {
    const ObjectSchema* owner = nullptr;
    std::size_t property = 0;
    std::string ownerKey;
};

// A handle of the object database on the calling thread: one SQLite connection (WAL mode,
// so a handle sees what others commit). Handles and the objects read through them belong
// to the thread that opened them; another thread passes a ThreadSafeReference instead.
class Database : public std::enable_shared_from_this<Database> {
public:
    // The process-wide configuration used by open(). Changing it makes every thread open
    // a fresh handle on its next open().
    static void setDefaultConfiguration(Configuration configuration);
    static Configuration defaultConfiguration();

    // The calling thread's handle of the default database, opened on first use (handles
    // are cached per thread). Null, with the reason in `error`, when the file cannot be
    // opened or is at a newer schema version than configured.
    static std::shared_ptr<Database> open(std::string* error = nullptr);
    // Makes the calling thread's slot for that handle without opening anything. A thread's
    // first use of the slot registers its clean-up at the thread's end with the C library,
    // which takes the dynamic loader's lock: while another thread is loading a library (the
    // launch loads libcurl on a worker after the first frame), that first open() would wait for
    // the whole load. The launch makes the GUI thread's slot before its first frame.
    static void makeThreadSlot();
    // A new handle with the given configuration, not cached.
    static std::shared_ptr<Database> open(const Configuration& configuration, std::string* error = nullptr);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs `body` in a write transaction and commits it; true when it committed. Anything
    // `body` throws rolls everything back - the stored objects stay as they were and objects
    // stored for the first time in it turn standalone again: a std::exception (db::Error
    // included) gives false with the reason, any other exception is passed on after the
    // rollback. A write inside a write runs in a savepoint of the outer one: when its body
    // fails, only its own changes are rolled back and it gives false, and the outer write
    // goes on. A write that could not commit never reports success, so callers must turn
    // false into a failure of their own.
    [[nodiscard]] bool write(const std::function<void()>& body, std::string* error = nullptr);
    bool isInWriteTransaction() const { return inWrite_; }

    // Insert-or-replace by primary key, inside a write transaction: stores the object's
    // fields and lists and, under their own keys, the objects it references; a stored
    // object keeps its place in its type's order. The object (and each standalone object
    // it references) becomes managed by this handle.
    void add(const std::shared_ptr<Object>& object);
    template <class T> void add(const std::vector<std::shared_ptr<T>>& objects) {
        for (const auto& object : objects) add(object);
    }

    // Every stored object of a type, in the order they were first stored.
    template <class T> Results<T> objects();
    // The stored object with that primary key, or null.
    template <class T> std::shared_ptr<T> object(std::string_view key) {
        auto accessor = accessorFor(T::schema(), key);
        if (!accessor) return nullptr;
        return std::make_shared<T>(std::move(*accessor));
    }
    // The stored objects with these keys, by key, read with one query for a whole page of
    // keys; a key that is not stored has no entry.
    template <class T>
    std::unordered_map<std::string, std::shared_ptr<T>> objectsByKey(const std::vector<std::string>& keys) {
        std::unordered_map<std::string, std::shared_ptr<T>> found;
        for (auto& accessor : accessorsFor(T::schema(), keys)) {
            auto key = accessor.key;
            found.emplace(std::move(key), std::make_shared<T>(std::move(accessor)));
        }
        return found;
    }
    // Stores a batch of objects of one type by the fields in `fields` (scalar fields, the
    // primary key among them), inside a write transaction; each row holds the values of
    // `fields` in that order. A new key is inserted with every other field at its default;
    // a stored object gets these fields and keeps the others (its place in the type's order
    // too), and is written only when one of them differs. A key given twice takes the values
    // of its last row. Every value is checked before anything is written. The statements
    // insert many rows each and give back the rows they wrote, so nothing just written is
    // read again. Gives the objects of the distinct keys, managed, in the type's order.
    template <class T>
    std::vector<std::shared_ptr<T>> storeFields(const std::vector<std::size_t>& fields,
                                                std::vector<std::vector<Value>> rows) {
        std::vector<std::shared_ptr<T>> stored;
        auto accessors = storeRows(T::schema(), fields, std::move(rows));
        stored.reserve(accessors.size());
        for (auto& accessor : accessors) stored.push_back(std::make_shared<T>(std::move(accessor)));
        return stored;
    }
    // The object a reference made on another thread stands for, or null when it is not stored.
    template <class T> std::shared_ptr<T> resolve(const ThreadSafeReference<T>& reference);
    // The objects of several references, in their order (null where one is not stored). A
    // reference that carries its object's values, current at the commit this handle sees now,
    // is built from them without a read; the others are read with one query for the lot.
    template <class T>
    std::vector<std::shared_ptr<T>> resolveAll(const std::vector<ThreadSafeReference<T>>& references);
    // The read queries this handle has run since it was opened: what a piece of work read.
    std::uint64_t readQueries() const { return readQueries_; }

    const std::string& path() const { return path_; }
    // Moves every page the write-ahead log holds into the database file and empties the log
    // (a checkpoint that truncates the -wal file to nothing), so that no earlier version of a
    // page is left beside the file. Every handle deletes with SQLite's secure_delete, so what
    // was deleted or overwritten is zeroed in the pages as well: after this, neither the file
    // nor its -wal and -shm hold it. False, with the reason, inside a write transaction or
    // when a reader of an older snapshot keeps it from ending within the busy timeout.
    [[nodiscard]] bool checkpoint(std::string* error = nullptr);
    // The schema version stored in the file.
    std::uint64_t schemaVersion();

    // ---- Used by objects, lists and results. ----
    Stamp stamp();
    // True while what was read at `seen` still shows the stored values: nothing was written
    // or committed since; or `seen` was taken in this handle's last write transaction after
    // its last change, and no other handle has committed since it did.
    bool isCurrent(const Stamp& seen);
    // Throws db::Error unless a write transaction is open on this handle; the message names
    // the action and, when given, the type and field.
    void requireWrite(std::string_view action, const ObjectSchema* schema = nullptr,
                      std::size_t property = static_cast<std::size_t>(-1)) const;
    // Throws db::Error when called from a thread other than the handle's.
    void checkThread() const;
    void ensureTable(const ObjectSchema& schema);
    std::optional<Accessor> accessorFor(const ObjectSchema& schema, std::string_view key);
    std::optional<Row> loadRow(const ObjectSchema& schema, std::string_view key);
    std::vector<Accessor> accessorsFor(const ObjectSchema& schema, const std::vector<std::string>& keys);
    void updateColumn(const ObjectSchema& schema, std::string_view key, std::size_t property,
                      const std::optional<Value>& value);
    // One UPDATE of several fields (property index, value) of one stored object.
    void updateColumns(const ObjectSchema& schema, std::string_view key,
                       const std::vector<std::pair<std::size_t, Value>>& values);
    // One field of every object with one of `keys`, in as few statements as the keys allow.
    void updateColumnForKeys(const ObjectSchema& schema, const std::vector<std::string>& keys, std::size_t property,
                             const Value& value);
    // One field of every object of the type that matches `predicate` and whose key is not
    // one of `keptKeys`, in one statement.
    void updateColumnExcept(const ObjectSchema& schema, const Predicate& predicate, const std::vector<std::string>& keptKeys,
                            std::size_t property, const Value& value);
    std::vector<Accessor> storeRows(const ObjectSchema& schema, const std::vector<std::size_t>& fields,
                                    std::vector<std::vector<Value>> rows);
    // Rows matching `predicate` (all when null), in type order or, with a scope, list order.
    std::vector<Row> select(const ObjectSchema& schema, const Predicate* predicate, const ListScope* scope);
    // Deletes the rows of the type that match `predicate` (all when null), in one statement,
    // inside a write transaction. Only for types without list fields; an object read before
    // reads as defaults afterwards.
    void removeRows(const ObjectSchema& schema, const Predicate* predicate);
    std::vector<std::string> listItems(const ListScope& scope);
    std::size_t listCount(const ListScope& scope);
    void listAppend(const ListScope& scope, const std::string& item);
    void listClear(const ListScope& scope);
    // The key to list for `object`, storing it first when it is standalone.
    std::string keyForListing(const std::shared_ptr<Object>& object);

private:
    Database(std::shared_ptr<void> fileUse, sqlite::Connection connection, std::string path);
    void prepareConnection(std::chrono::milliseconds busyTimeout, const Configuration& configuration);
    // Throw db::Error for a file at a newer schema version than the configuration's, and for
    // another program's file (FileOwner); the latter gives the verdict otherwise.
    static void refuseNewer(std::uint64_t stored, const Configuration& configuration);
    FileOwner::Verdict refuseOtherProgram(const Configuration& configuration);
    // Brings the file to the configured version and creates missing tables; takes the write
    // lock only when one of them is needed.
    bool prepareSchema(const Configuration& configuration, std::string* error);
    std::vector<const ObjectSchema*> missingTables(const std::vector<const ObjectSchema*>& types);
    // BEGIN IMMEDIATE, `body`, COMMIT; anything thrown rolls the whole transaction back.
    bool transaction(const std::function<void()>& body, std::string* error);
    // SAVEPOINT, `body`, RELEASE; anything thrown rolls back to the savepoint.
    bool savepoint(const std::function<void()>& body, std::string* error);
    void abandonTransaction();
    // Objects first stored after `firstStoredMark` and tables created after `tablesMark`
    // belong to changes that were rolled back.
    void forgetSince(std::size_t firstStoredMark, std::size_t tablesMark);
    sqlite::Statement& statement(const std::string& sql);
    // The statements of one type, built and prepared once per handle.
    // (For UpdateColumns the "property" of the key is the set of fields, one bit each.)
    // (For SelectByKeys it is the length of the key list; for StoreRows the set of fields, one
    // bit each, and the number of rows above them.)
    enum class Sql {
        Upsert, SelectByKey, SelectByKeys, UpdateColumn, UpdateColumns, StoreRows, ListItems, ListCount, ListAppend,
        ListInsert, ListClear
    };
    template <class MakeSql>
    sqlite::Statement& statementFor(const ObjectSchema& schema, Sql kind, std::size_t property, MakeSql&& makeSql);
    void store(const std::shared_ptr<Object>& object);
    // Runs `eachRow` on the stored rows with one of `keys` (the columns, then the place in
    // the type's order), in as few statements as the keys allow.
    void selectByKeys(const ObjectSchema& schema, const std::vector<std::string>& keys,
                      const std::function<void(sqlite::Statement&)>& eachRow);
    // `last`: the stamp after the committed transaction's last change.
    void finishWrite(bool committed, const Stamp& last);

    // The handle's share in the file's use (cleanclose::use); declared before the connection,
    // so it ends after the connection has closed.
    std::shared_ptr<void> fileUse_;
    sqlite::Connection connection_;
    std::unordered_map<std::string, std::unique_ptr<sqlite::Statement>> statements_;
    struct SqlKey {
        const ObjectSchema* schema;
        Sql kind;
        std::size_t property;
        bool operator==(const SqlKey&) const = default;
    };
    struct SqlKeyHash {
        std::size_t operator()(const SqlKey& key) const {
            return std::hash<const void*>()(key.schema) ^ (static_cast<std::size_t>(key.kind) << 20) ^ key.property;
        }
    };
    std::unordered_map<SqlKey, sqlite::Statement*, SqlKeyHash> typeStatements_;
    std::string path_;
    std::thread::id owner_;
    bool inWrite_ = false;
    // SQLite rolled the open transaction back by itself (after a full disk, for example):
    // nothing more may be written in it and it cannot commit.
    bool transactionLost_ = false;
    std::size_t savepoints_ = 0;
    std::uint64_t localChanges_ = 0;
    std::uint64_t readQueries_ = 0;
    // The stamp of the last write transaction after its last change, and the stamp its
    // commit gave: what was read at the first is still current at the second.
    struct CarriedStamp {
        Stamp read;
        Stamp committed;
    };
    std::optional<CarriedStamp> carried_;
    // Commits of any handle of this file in the process.
    std::shared_ptr<std::atomic<std::uint64_t>> commits_;
    std::set<const ObjectSchema*> tables_;
    // Tables created in the open write transaction, in order.
    std::vector<const ObjectSchema*> tablesCreatedInWrite_;
    std::vector<std::shared_ptr<detail::ObjectState>> firstStored_;
};

}  // namespace db
