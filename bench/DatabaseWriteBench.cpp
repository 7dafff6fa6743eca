// Writes of the object database beside the same rows written with plain prepared statements
// through the SQLite C API (same schema, WAL, synchronous=NORMAL), in turn within each round so
// that a busy machine slows both alike; the figures are medians of the rounds.
//
// - A user's list page of 60 titles stored as the list (storeUserList: the titles that lose the
//   list word, then the titles): all new (the table emptied before each round), and all stored
//   already with every title changed. Beside it one prepared upsert of the same 60 rows.
//   Targets: <= 0.3 ms, and <= 2x the plain upsert.
// - A series of 10 seasons x 25 episodes x 20 links stored with add(), beside the same rows and
//   list rows written with one prepared statement per table.
//
// Instruction counts (steadier than times on a shared machine):
//   valgrind --tool=callgrind --toggle-collect='*storeUserList*' --toggle-collect='*plainListUpsert*'
//     build/bench/bench_DatabaseWriteBench --benchmark_filter=ListChanged --benchmark_min_time=0.2

#include "support/BigSeries.h"
#include "support/WorkFolder.h"
#include "model/CatalogueDatabase.h"
#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "site/UserListStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every database file of this benchmark is made in this one work folder, which main removes after
// the runs.
const std::filesystem::path& folder() { return benchsupport::workFolder("dbwrite"); }

// Seconds on the steady clock; only differences of two readings are used, so the epoch does not
// matter.
double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The vector is taken by value, so nth_element reorders a copy and the caller's figures stay in
// round order. For an even count the upper middle is taken: with four values it returns the third
// smallest.
double median(std::vector<double> values) {
    // No rounds at all gives 0, which the ratio steps below treat as "no figure".
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// A database file with the catalogue's tables, and the object database's handle of it.
std::shared_ptr<db::Database> catalogueFile(const std::string& name) {
    // The catalogue's configuration supplies the tables; only the path changes, so each comparison
    // writes a file of its own.
    auto configuration = catalogueDatabaseConfiguration();
    configuration.path = (folder() / name).string();
    return db::Database::open(configuration);
}

// A plain connection with prepared statements, as a program without an object layer writes.
class PlainSqlite {
public:
    explicit PlainSqlite(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &connection_, SQLITE_OPEN_READWRITE, nullptr);
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
    }
    // Every cached statement is finalized before the connection is closed.
    ~PlainSqlite() {
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close_v2(connection_);
    }
    PlainSqlite(const PlainSqlite&) = delete;
    PlainSqlite& operator=(const PlainSqlite&) = delete;

    bool exec(const char* sql) { return sqlite3_exec(connection_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Statements are cached by their SQL text: the first call prepares with the persistent flag,
    // and later calls return the same handle, so each round reuses one prepared statement instead
    // of preparing it again.
    sqlite3_stmt* prepared(const std::string& sql) {
        auto& statement = statements_[sql];
        if (!statement) sqlite3_prepare_v3(connection_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        return statement;
    }

private:
    sqlite3* connection_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

// ---- A list page of 60 titles ----

std::vector<ListItem> listItems(int round, bool fresh) {
    // Fresh ids depend on the round (round 3, item 7 gives "3-7"), so each round inserts new rows.
    // Otherwise ids are 20000 to 20059 every round, and title, poster and rating carry the round,
    // so every stored row changes. Rating example: item 2 in round 4 gives 5 + 6 % 5 = 6, so
    // "6.3".
    std::vector<ListItem> items;
    for (int i = 0; i < 60; ++i) {
        const auto n = std::to_string(i);
        std::string id = std::to_string(20000 + i);
        if (fresh) id = std::to_string(round) + "-" + n;
        items.push_back({id, "Serie número " + n + " v" + std::to_string(round), "20" + std::to_string(10 + i % 14),
                         "https://img.example/posters/medium/" + n + ".jpg?v=" + std::to_string(round),
                         std::to_string(5 + (i + round) % 5) + ".3",
                         "https://www.trevanto-catalogo.net/serie/titulo-" + n, "serie"});
    }
    return items;
}

// Kept out of line so that callgrind's --toggle-collect can match this function by name.
__attribute__((noinline)) bool plainListUpsert(PlainSqlite& plain, const std::vector<ListItem>& items,
                                               const std::string& word) {
    // On a key conflict, every column but the id is overwritten.
    auto* upsert = plain.prepared(
        "INSERT INTO \"Media\" (\"id\", \"title\", \"year\", \"poster\", \"rating\", \"href\", \"status\", \"isSerie\")"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(\"id\") DO UPDATE SET \"title\" = excluded.\"title\","
        " \"year\" = excluded.\"year\", \"poster\" = excluded.\"poster\", \"rating\" = excluded.\"rating\","
        " \"href\" = excluded.\"href\", \"status\" = excluded.\"status\", \"isSerie\" = excluded.\"isSerie\"");
    // All 60 rows go into one transaction, as a list page is written at once.
    if (!plain.exec("BEGIN IMMEDIATE")) return false;
    bool ok = true;
    for (const auto& item : items) {
        int column = 1;
        // Parameters 1 to 7 follow the column order, with the list word as the status.
        // SQLITE_STATIC is possible because items and word outlive the step.
        for (const auto* text : {&item.id, &item.title, &item.year, &item.poster, &item.rating, &item.href, &word})
            sqlite3_bind_text(upsert, column++, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        // After the loop column is 8, the isSerie parameter.
        sqlite3_bind_int(upsert, column, 1);
        // A failing row does not stop the rest; ok only records it. The reset readies the
        // statement for the next row.
        ok = sqlite3_step(upsert) == SQLITE_DONE && ok;
        sqlite3_reset(upsert);
    }
    // The commit runs even after a failed row, and the result is false if either failed.
    return plain.exec("COMMIT") && ok;
}

// Medians in milliseconds: wall and thread CPU time for each side.
struct Figures {
    double ours = 0, plain = 0, oursCpu = 0, plainCpu = 0;
};
// Filled by sideBySide under each comparison's name and printed by main after all benchmarks, in
// the name order of the map.
std::map<std::string, Figures> figures;

// CPU time of the calling thread only; time spent waiting on the disk is not counted.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One round of each side in turn per iteration; `prepare` runs untimed before each round.
template <class Ours, class Plain, class Prepare>
void sideBySide(benchmark::State& state, const std::string& name, Prepare prepare, Ours ours, Plain plain) {
    std::vector<double> oursWall, plainWall, oursCpu, plainCpu;
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Preparation is kept out of the library's timing; the medians below use their own clocks,
        // which start only after it.
        state.PauseTiming();
        prepare(round);
        state.ResumeTiming();
        // Within every round the object database writes first and the plain side right after, so
        // both see the same machine state.
        double c0 = threadCpuSeconds(), w0 = now();
        if (!ours(round)) state.SkipWithError("the object database's write failed");
        double c1 = threadCpuSeconds(), w1 = now();
        if (!plain(round)) state.SkipWithError("the plain write failed");
        double c2 = threadCpuSeconds(), w2 = now();
        oursWall.push_back(w1 - w0), plainWall.push_back(w2 - w1);
        oursCpu.push_back(c1 - c0), plainCpu.push_back(c2 - c1);
    }
    // Seconds are turned into milliseconds for the counters and the final table.
    Figures f{median(oursWall) * 1e3, median(plainWall) * 1e3, median(oursCpu) * 1e3, median(plainCpu) * 1e3};
    state.counters["ours_ms"] = f.ours;
    state.counters["plain_ms"] = f.plain;
    // The ratio is left out when the plain median is 0, so there is no division by zero.
    if (f.plain > 0) state.counters["ratio"] = f.ours / f.plain;
    figures[name] = f;
}

void ListSideBySide(benchmark::State& state, bool fresh) {
    // Separate files for each side and each case, so the rows of one comparison never meet
    // another's.
    auto ours = catalogueFile(fresh ? "list-new.sqlite" : "list-changed.sqlite");
    auto plainFile = catalogueFile(fresh ? "list-new-plain.sqlite" : "list-changed-plain.sqlite");
    if (!ours || !plainFile) return state.SkipWithError("no database");
    PlainSqlite plain(plainFile->path());
    // A plain connection to the object database's file, used only to empty its table between fresh
    // rounds.
    PlainSqlite oursEmptied(ours->path());
    std::vector<ListItem> items;
    std::string word;
    auto prepare = [&](int round) {
        items = listItems(round, fresh);
        // Odd rounds use "Pending" and even rounds "Seen", so the list word also changes on every
        // round.
        word = round % 2 ? "Pending" : "Seen";
        // Emptying both tables makes every round of the new-titles case an insert of 60 rows.
        if (fresh) {
            oursEmptied.exec("DELETE FROM \"Media\"");
            plain.exec("DELETE FROM \"Media\"");
        }
    };
    // Round 0 stores ids 20000 to 20059 in both files, so every timed round, with its own round
    // number, updates rows that exist.
    if (!fresh) {
        // Every title stored before the first timed round.
        prepare(0);
        if (!storeUserList(*ours, items, word, true) || !plainListUpsert(plain, items, word))
            return state.SkipWithError("the first store failed");
    }
    sideBySide(
        state, fresh ? "list of 60 new titles" : "list of 60 changed titles", prepare,
        [&](int) {
            auto stored = storeUserList(*ours, items, word, true);
            // Success also needs the result to list all 60 titles in store order.
            return stored && stored->inStoreOrder.size() == 60;
        },
        [&](int) { return plainListUpsert(plain, items, word); });
}

void ListNew(benchmark::State& state) { ListSideBySide(state, true); }
void ListChanged(benchmark::State& state) { ListSideBySide(state, false); }

// ---- A series of 10 seasons x 25 episodes x 20 links ----

// The statements the object database runs for a stored object, written with the C API: the
// row (insert or replace by key), then each list emptied and written again.
class PlainGraphWriter {
public:
    explicit PlainGraphWriter(PlainSqlite& plain) : plain_(plain) {}

    // One transaction for the whole graph. ok_ is reset here, and any failed step inside store
    // makes the result false.
    __attribute__((noinline)) bool storeGraph(const std::shared_ptr<db::Object>& object) {
        if (!plain_.exec("BEGIN IMMEDIATE")) return false;
        ok_ = true;
        store(*object->state());
        return plain_.exec("COMMIT") && ok_;
    }

private:
    // Prepared once per schema: the row's upsert and, for each List property by index, a pair that
    // deletes and then inserts list rows.
    struct Statements {
        sqlite3_stmt* upsert = nullptr;
        std::map<std::size_t, std::pair<sqlite3_stmt*, sqlite3_stmt*>> lists;  // clear, insert
    };

    // Cached by the schema's address. Example with columns id, title and key id: "INSERT INTO t
    // (id, title) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET title = excluded.title".
    Statements& statementsOf(const db::ObjectSchema& schema) {
        auto& statements = statements_[&schema];
        if (statements.upsert) return statements;
        std::string names, places, updates;
        for (auto index : schema.columns()) {
            const auto column = schema.columnName(index);
            names += names.empty() ? column : ", " + column;
            places += places.empty() ? "?" : ", ?";
            if (index == schema.primaryKeyIndex()) continue;
            updates += updates.empty() ? "" : ", ";
            updates += column + " = excluded." + column;
        }
        statements.upsert = plain_.prepared("INSERT INTO " + schema.tableName() + " (" + names + ") VALUES (" + places +
                                            ") ON CONFLICT(" + schema.columnName(schema.primaryKeyIndex()) +
                                            ") DO UPDATE SET " + updates);
        for (std::size_t index = 0; index < schema.properties().size(); ++index) {
            if (schema.property(index).kind != db::PropertyKind::List) continue;
            const auto table = schema.listTableName(index);
            statements.lists[index] = {plain_.prepared("DELETE FROM " + table + " WHERE owner = ?"),
                                       plain_.prepared("INSERT INTO " + table + " (owner, position, item) VALUES (?, ?, ?)")};
        }
        return statements;
    }

    // A value holds text, a 64-bit integer or a bool; each is bound with its matching SQLite call.
    static void bindValue(sqlite3_stmt* statement, int index, const db::Value& value) {
        if (auto text = std::get_if<std::string>(&value))
            sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
        else if (auto number = std::get_if<std::int64_t>(&value)) sqlite3_bind_int64(statement, index, *number);
        else sqlite3_bind_int(statement, index, std::get<bool>(value) ? 1 : 0);
    }

    // Reset after every step, so the next bind can start; ok_ stays false once any step fails.
    void run(sqlite3_stmt* statement) {
        ok_ = sqlite3_step(statement) == SQLITE_DONE && ok_;
        sqlite3_reset(statement);
    }

    // Linked objects are stored first, depth first, so their keys exist before the row that points
    // to them. The returned key lives in the object's state, which is what makes static binding of
    // it possible.
    const std::string& store(const db::detail::ObjectState& state) {
        const auto& schema = *state.schema;
        auto& statements = statementsOf(schema);
        const auto& key = std::get<std::string>(state.values[schema.primaryKeyIndex()]);
        std::vector<const std::string*> linkKeys(schema.properties().size(), nullptr);
        for (auto index : schema.columns())
            if (schema.property(index).kind == db::PropertyKind::Object && state.links[index])
                linkKeys[index] = &store(*state.links[index]->state());
        // Parameters are numbered in the same column order as the names statementsOf put into the
        // upsert.
        int parameter = 1;
        for (auto index : schema.columns()) {
            // Object columns take the linked object's key, or NULL when no object is linked.
            if (schema.property(index).kind != db::PropertyKind::Object) bindValue(statements.upsert, parameter, state.values[index]);
            else if (linkKeys[index]) bindValue(statements.upsert, parameter, *linkKeys[index]);
            else sqlite3_bind_null(statements.upsert, parameter);
            ++parameter;
        }
        run(statements.upsert);
        // Each list is replaced whole: the owner's rows are deleted, then items are inserted with
        // positions 0, 1, 2 and so on.
        for (auto& [index, list] : statements.lists) {
            auto [clear, insert] = list;
            sqlite3_bind_text(clear, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            run(clear);
            std::int64_t position = 0;
            for (const auto& item : state.lists[index]) {
                auto text = std::get_if<std::string>(&item);
                // The key is worked out, which may store a nested object, before insert is bound,
                // so a nested store that uses the same statements cannot overwrite these bindings.
                const std::string& itemKey = text ? *text : store(*std::get<std::shared_ptr<db::Object>>(item)->state());
                sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
                sqlite3_bind_int64(insert, 2, position++);
                sqlite3_bind_text(insert, 3, itemKey.data(), static_cast<int>(itemKey.size()), SQLITE_STATIC);
                run(insert);
            }
        }
        return key;
    }

    PlainSqlite& plain_;
    bool ok_ = true;
    std::map<const db::ObjectSchema*, Statements> statements_;
};

void SeriesSideBySide(benchmark::State& state) {
    auto ours = catalogueFile("series.sqlite");
    auto plainFile = catalogueFile("series-plain.sqlite");
    if (!ours || !plainFile) return state.SkipWithError("no database");
    PlainSqlite plain(plainFile->path());
    PlainGraphWriter writer(plain);
    std::shared_ptr<Media> oursSeries, plainSeries;
    sideBySide(
        state, "series 10 x 25 x 20",
        [&](int round) {
            // Three series in turn, so that later rounds replace stored ones.
            const auto id = "serie" + std::to_string(round % 3);
            // Two identical graphs, one for each side. The id cycles through serie0 to serie2, so
            // round 4 (serie1) replaces what round 1 stored.
            oursSeries = bench::bigSeries(id, " v" + std::to_string(round));
            plainSeries = bench::bigSeries(id, " v" + std::to_string(round));
        },
        [&](int) { return ours->write([&] { ours->add(oursSeries); }); },
        [&](int) { return writer.storeGraph(plainSeries); });
}

BENCHMARK(ListNew)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ListChanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SeriesSideBySide)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Printed after every benchmark has run; a ratio shows 0 when the plain figure is 0.
    std::printf("\nmedians of interleaved rounds: object database / plain SQLite C API (wall; CPU)\n");
    for (const auto& [name, f] : figures) {
        std::printf("  %-28s %7.3f ms / %7.3f ms = %.2fx   (CPU %7.3f / %7.3f ms = %.2fx)\n", name.c_str(), f.ours,
                    f.plain, f.plain > 0 ? f.ours / f.plain : 0.0, f.oursCpu, f.plainCpu,
                    f.plainCpu > 0 ? f.oursCpu / f.plainCpu : 0.0);
    }
    std::printf("targets: a list of 60 titles <= 0.3 ms and <= 2x plain\n");
    benchmark::Shutdown();
    std::error_code ec;
    // Errors are collected into ec, so a folder that cannot be removed does not stop the exit.
    std::filesystem::remove_all(folder(), ec);
    return 0;
}
