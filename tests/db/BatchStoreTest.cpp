/*
 * Tests the database's batch operations on query results and stored objects: storing rows by a
 * list of fields, setting one field on a result except for some keys, and removing a query's
 * objects. Each test fills the store inside write blocks from the DatabaseTest fixture, runs the
 * batch, and reads the outcome back through the same database or a second handle. RawConnection
 * opens the same SQLite file directly, so a test can add a trigger or alter a table without the
 * database's knowledge. Nota is a type whose table does not exist until first use, which lets a
 * test roll that table back.
 */
#include "DatabaseTest.h"

#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/PosicionReproduccion.h"

#include <sqlite3.h>

#include <stdexcept>

namespace {

// Builds an unsaved Media with only key, title and status set; the status defaults to empty.
std::shared_ptr<Media> title(const std::string& id, const std::string& name, const std::string& status = "") {
    auto media = std::make_shared<Media>();
    media->setId(id);
    media->setTitle(name);
    media->setStatus(status);
    return media;
}

// Field indices for storeFields. Media::Id comes first, and listRow gives its values in the same
// order: key, title, status and serie flag.
const std::vector<std::size_t> kListFields = {Media::Id, Media::Title, Media::Status, Media::IsSerie};

std::vector<db::Value> listRow(const std::string& id, const std::string& name, const std::string& status, bool serie) {
    return {id, name, status, serie};
}

// Keys in result order, so a single comparison checks both which objects exist and their order.
std::vector<std::string> ids(const std::vector<std::shared_ptr<Media>>& titles) {
    std::vector<std::string> out;
    for (const auto& media : titles) out.push_back(media->id());
    return out;
}

// A type outside the catalogue configuration, so its table is made on first use.
class Nota : public db::Object {
public:
    // One static schema: table "Nota", primary key "id" and two text properties. The batch tests
    // refer to these two properties as field indices 0 and 1.
    static const db::ObjectSchema& schema() {
        static const db::ObjectSchema schema("Nota", "id",
                                             {{"id", db::PropertyKind::Text, ""}, {"texto", db::PropertyKind::Text, ""}});
        return schema;
    }
    explicit Nota(db::Accessor accessor) : db::Object(schema(), std::move(accessor)) {}
    // Reads property index 1, the "texto" column.
    std::string texto() const { return textField(1); }
};

// A plain connection to the same file, as another program would open it.
class RawConnection {
public:
    explicit RawConnection(const std::string& path) { sqlite3_open(path.c_str(), &connection_); }
    ~RawConnection() { sqlite3_close(connection_); }
    // Reports only whether the statement succeeded; any error message is dropped.
    bool exec(const std::string& sql) { return sqlite3_exec(connection_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

private:
    sqlite3* connection_ = nullptr;
};

}  // namespace

// Stored "a" has a catalogue page and details that lie outside kListFields, so the batch must
// leave them as they were.
TEST_F(DatabaseTest, StoringByFieldsAddsNewKeysAndChangesOnlyTheGivenFieldsOfStoredOnes) {
    auto details = std::make_shared<MediaDetails>();
    details->setId("a");
    details->setSinopsis("Sinopsis");
    write([&] {
        database->add(title("first", "Not in the batch", "Seen"));
        auto a = title("a", "Old A", "Seen");
        a->setCatalogPage(3);
        a->setMediaDetails(details);
        database->add(a);
        database->add(title("b", "B", "Pending"));
    });

    std::vector<std::shared_ptr<Media>> stored;
    // Key "c" appears twice; its first row is never seen in the result.
    write([&] {
        stored = database->storeFields<Media>(kListFields, {listRow("c", "C first", "Pending", true),
                                                            listRow("a", "New A", "Pending", true),
                                                            listRow("b", "B", "Pending", false),  // unchanged
                                                            listRow("c", "C last", "Pending", true)});
    });
    // One object per key, in the type's order; a key given twice has its last values.
    ASSERT_EQ(ids(stored), (std::vector<std::string>{"a", "b", "c"}));
    // Checked both on the returned object and on a fresh read, so the batch's return value matches
    // what was written.
    for (const auto& media : {stored[0], database->object<Media>("a")}) {
        EXPECT_EQ(media->title(), "New A");
        EXPECT_EQ(media->status(), "Pending");
        EXPECT_TRUE(media->isSerie());
        EXPECT_EQ(media->catalogPage(), 3);
        ASSERT_TRUE(media->mediaDetails());
        EXPECT_EQ(media->mediaDetails()->sinopsis(), "Sinopsis");
    }
    EXPECT_EQ(stored[1]->title(), "B");
    EXPECT_FALSE(stored[1]->isSerie());
    for (const auto& media : {stored[2], database->object<Media>("c")}) {
        EXPECT_EQ(media->title(), "C last");
        // The new "c" holds defaults for every field outside the list.
        EXPECT_EQ(media->catalogPage(), 0);
        EXPECT_FALSE(media->mediaDetails());
    }
    // "first", which is not in the batch, stays stored and keeps its place ahead of the batch's
    // keys.
    EXPECT_EQ(ids(database->objects<Media>().toVector()), (std::vector<std::string>{"first", "a", "b", "c"}));
    EXPECT_EQ(database->object<Media>("first")->title(), "Not in the batch");
}

// Every case has a valid new row ahead of the bad one. Because "new" never appears, no row is
// written before the whole batch has been checked.
TEST_F(DatabaseTest, StoringByFieldsChecksEveryRowBeforeWritingAny) {
    write([&] { database->add(title("a", "Stored A")); });
    const std::vector<db::Value> good = listRow("new", "Nuevo", "Pending", true);
    struct Case {
        const char* what;
        std::vector<std::size_t> fields;
        std::vector<std::vector<db::Value>> rows;
    };
    const Case cases[] = {
        {"a value of another kind in the last row",
         kListFields,
         {good, listRow("a", "Changed", "Pending", true), {std::string("x"), std::string("X"), std::string(""), std::string("no")}}},
        {"a row shorter than its fields", kListFields, {good, {std::string("a"), std::string("Changed")}}},
        {"no primary key", {Media::Title}, {{std::string("Sin clave")}}},
        {"a reference field", {Media::Id, Media::MediaDetails_}, {{std::string("a"), std::string("d")}}},
        {"a field twice", {Media::Id, Media::Title, Media::Title}, {{std::string("a"), std::string("1"), std::string("2")}}},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(database->write([&] { database->storeFields<Media>(c.fields, c.rows); }, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_FALSE(database->object<Media>("new")) << c.what;
        EXPECT_EQ(database->object<Media>("a")->title(), "Stored A") << c.what;
    }
    // Outside a write the call throws instead of failing a write; nothing is stored either way.
    EXPECT_THROW(database->storeFields<Media>(kListFields, {good}), db::Error);  // outside a write
    EXPECT_FALSE(database->object<Media>("new"));
}

// A trigger on the file refuses key "bad". The 40 keys t0 to t39 are built so that "bad", inserted
// at position 37, falls in a later statement of the batch.
TEST_F(DatabaseTest, ABatchThatTheFileRefusesMidwayFailsWholeAndItsStatementServesTheNextWrite) {
    RawConnection other(path);
    ASSERT_TRUE(other.exec("CREATE TRIGGER refuse BEFORE INSERT ON \"Media\" WHEN NEW.id = 'bad' "
                           "BEGIN SELECT RAISE(ABORT, 'refused by the file'); END"));
    std::vector<std::vector<db::Value>> rows;
    for (int i = 0; i < 40; ++i) {
        std::string key = std::to_string(i);
        key.insert(key.begin(), 't');  // not "t" + ...: GCC 12 reports a false -Wrestrict for that form
        rows.push_back(listRow(key, "T", "Pending", true));
    }
    auto withBad = rows;
    withBad.insert(withBad.begin() + 37, listRow("bad", "Malo", "Pending", true));  // in a later statement

    std::string error;
    EXPECT_FALSE(database->write([&] { database->storeFields<Media>(kListFields, withBad); }, &error));
    EXPECT_NE(error.find("refused by the file"), std::string::npos) << error;
    // The rows of earlier statements were written before the refusal, yet the count is zero, so
    // the whole batch was undone.
    EXPECT_EQ(database->objects<Media>().count(), 0u);

    std::vector<std::shared_ptr<Media>> stored;
    // The same rows, without "bad", then go through the cached statement and store all 40.
    write([&] { stored = database->storeFields<Media>(kListFields, rows); });
    EXPECT_EQ(stored.size(), 40u);
    EXPECT_EQ(database->objects<Media>().count(), 40u);
}

TEST_F(DatabaseTest, CachedBatchStatementsServeAfterARolledBackTableAndASchemaChange) {
    // Indices into Nota's schema: 0 is "id" and 1 is "texto".
    const std::vector<std::size_t> fields = {0, 1};
    // The type's table is made in a write that fails, so it is gone again afterwards.
    EXPECT_FALSE(database->write([&] {
        database->storeFields<Nota>(fields, {{std::string("n1"), std::string("Uno")}});
        throw std::runtime_error("abandoned");
    }));
    std::vector<std::shared_ptr<Nota>> notes;
    // The table, undone by the failed write, must be made again even though a statement for it was
    // already prepared.
    write([&] { notes = database->storeFields<Nota>(fields, {{std::string("n1"), std::string("Uno")}}); });
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0]->texto(), "Uno");

    // Another connection changes the table under the prepared statements.
    RawConnection other(path);
    // Adding a column changes the table's schema under the cached statements; the next batch must
    // still store and update its rows.
    ASSERT_TRUE(other.exec("ALTER TABLE \"Nota\" ADD COLUMN otro TEXT"));
    write([&] {
        notes = database->storeFields<Nota>(fields, {{std::string("n1"), std::string("Uno bis")},
                                                     {std::string("n2"), std::string("Dos")}});
    });
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0]->texto(), "Uno bis");
    EXPECT_EQ(database->object<Nota>("n2")->texto(), "Dos");
}

TEST_F(DatabaseTest, RowsCarriedOverACommitAreReadAgainOnceAnythingChanges) {
    std::vector<std::shared_ptr<Media>> stored;
    write([&] { stored = database->storeFields<Media>(kListFields, {listRow("a", "A", "Pending", true)}); });
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->title(), "A");

    // Another handle of the file commits: the carried row is read again.
    auto other = db::Database::open(db::Database::defaultConfiguration());
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->write([&] { other->object<Media>("a")->setTitle("From the other handle"); }));
    // The commit from the second handle is visible through the object returned earlier, with no
    // fresh read.
    EXPECT_EQ(stored[0]->title(), "From the other handle");

    // A change after the batch in the same transaction: the batch's rows are not the committed ones.
    write([&] {
        stored = database->storeFields<Media>(kListFields, {listRow("a", "A again", "Pending", true)});
        // The title set after the batch must win over the batch's own row when the object is read
        // after commit.
        database->object<Media>("a")->setTitle("Changed after the batch");
    });
    EXPECT_EQ(stored[0]->title(), "Changed after the batch");

    // A query read after the last change of a write still holds after its commit.
    db::Results<Media> pending = database->objects<Media>().filter("status == %@", "Pending");
    write([&] {
        database->object<Media>("a")->setStatus("Seen");
        // Inside the write, the query already sees the status change made in it.
        EXPECT_EQ(pending.count(), 0u);
    });
    EXPECT_EQ(pending.count(), 0u);
    write([&] { database->object<Media>("a")->setStatus("Pending"); });
    // Setting the status back in a later write brings "a" back into the query's count.
    EXPECT_EQ(pending.count(), 1u);
}

TEST_F(DatabaseTest, SettingAFieldOnAResultExceptSomeKeys) {
    auto episode = std::make_shared<Capitulo>();
    episode->setId("e1");
    std::vector<std::shared_ptr<Enlace>> links;
    for (const char* href : {"/l/1", "/l/2"}) {
        auto link = std::make_shared<Enlace>();
        link->setHref(href);
        link->setHost("old");
        episode->enlaces().append(link);
    }
    // A key with a quote, a backslash and a tab, so the kept keys must match exactly, whatever
    // characters they hold.
    const std::string quote = "q\"u\\o\tte";
    write([&] {
        for (const auto& id : {std::string("k1"), std::string("k2"), quote}) database->add(title(id, id, "Seen"));
        database->add(title("other", "Other", "Pending"));
        database->add(episode);
    });

    // Only the three "Seen" titles are selected; of those, "k1" and the quoted key are kept, so
    // only "k2" gets the empty status.
    write([&] { database->objects<Media>().filter("status == %@", "Seen").setValueExcept("status", "", {"k1", quote}); });
    EXPECT_EQ(database->object<Media>("k1")->status(), "Seen");
    EXPECT_EQ(database->object<Media>(quote)->status(), "Seen");
    EXPECT_EQ(database->object<Media>("k2")->status(), "");
    EXPECT_EQ(database->object<Media>("other")->status(), "Pending");

    // The elements of a stored list, and an empty list of kept keys.
    auto stored = database->object<Capitulo>("e1");
    // Links are looked up by their href here, so "/l/1" is the kept key within the episode's
    // stored list.
    write([&] { stored->enlaces().results().setValueExcept("host", "new", {"/l/1"}); });
    EXPECT_EQ(database->object<Enlace>("/l/1")->host(), "old");
    EXPECT_EQ(database->object<Enlace>("/l/2")->host(), "new");
    // With no kept keys, every Media changes: "k1", "k2", the quoted key and "other", four in all.
    write([&] { database->objects<Media>().setValueExcept("status", "Todos", {}); });
    EXPECT_EQ(database->objects<Media>().filter("status == %@", "Todos").count(), 4u);

    EXPECT_THROW(database->objects<Media>().setValueExcept("status", "x", {}), db::Error);  // outside a write
}

// Removing a query's objects: only those it selects, only inside a write, undone with a write
// that fails; a type with lists and a stored list's elements cannot be removed this way.
TEST_F(DatabaseTest, RemovingAQuerysObjects) {
    // Builds an unsaved playback position with key and seconds; the third key uses quote
    // characters.
    const auto position = [](const std::string& key, std::int64_t seconds) {
        auto stored = std::make_shared<PosicionReproduccion>();
        stored->setClave(key);
        stored->setSegundos(seconds);
        return stored;
    };
    write([&] {
        for (const auto& [key, seconds] : {std::pair<std::string, int>{"a", 40}, {"b", 90}, {"c\"'", 300}})
            database->add(position(key, seconds));
    });
    auto read = database->object<PosicionReproduccion>("b");

    write([&] { database->objects<PosicionReproduccion>().filter("segundos == %@", 90).removeAll(); });
    EXPECT_EQ(database->objects<PosicionReproduccion>().count(), 2u);
    EXPECT_EQ(database->object<PosicionReproduccion>("b"), nullptr);
    // The object read before the removal stays usable, but its fields read as defaults.
    EXPECT_EQ(read->segundos(), 0);  // an object read before reads as defaults

    std::string error;
    // removeAll is undone when its write throws, so both remaining positions, including the quoted
    // key, are still stored.
    EXPECT_FALSE(database->write(
        [&] {
            database->objects<PosicionReproduccion>().removeAll();
            throw std::runtime_error("the write fails");
        },
        &error));
    EXPECT_EQ(database->objects<PosicionReproduccion>().count(), 2u);
    EXPECT_EQ(database->object<PosicionReproduccion>("c\"'")->segundos(), 300);

    EXPECT_THROW(database->objects<PosicionReproduccion>().removeAll(), db::Error);  // outside a write
    // Fails the write instead of throwing, because the call happens inside a write.
    EXPECT_FALSE(database->write([&] { database->objects<MediaDetails>().removeAll(); }));
    write([&] { database->objects<PosicionReproduccion>().removeAll(); });
    EXPECT_TRUE(database->objects<PosicionReproduccion>().isEmpty());
}
