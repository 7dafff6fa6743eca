/*
 * Tests the stored model: the defaults of new objects, access by field name, replacing by primary
 * key, links shared by key, and stored and text lists. It also covers stored user lists,
 * rolled-back and refused writes, setting a field on a whole result, finding many keys at once,
 * and setValues checking every field before writing any. The helpers at the top build standalone
 * Media, Enlace and Capitulo objects, which the tests add inside the fixture's write, since adding
 * or changing a stored object outside a write throws.
 */
#include "DatabaseTest.h"

#include "model/Media.h"
#include "model/StoredLists.h"

#include <functional>

namespace {

// Builds a standalone Media with only id and title set; every other field keeps its default.
std::shared_ptr<Media> title(const std::string& id, const std::string& name) {
    auto media = std::make_shared<Media>();
    media->setId(id);
    media->setTitle(name);
    return media;
}

std::shared_ptr<Enlace> makeLink(const std::string& href, const std::string& host) {
    auto enlace = std::make_shared<Enlace>();
    enlace->setHref(href);
    enlace->setHost(host);
    return enlace;
}

// Builds a standalone Capitulo keyed by id with its number; the tests append links to it where
// needed.
std::shared_ptr<Capitulo> episode(const std::string& id, std::int64_t number) {
    auto capitulo = std::make_shared<Capitulo>();
    capitulo->setId(id);
    capitulo->setCapitulo(number);
    return capitulo;
}

}  // namespace

// A new object of each model type has every scalar field at its kind's zero: empty text, integer
// 0, or false for the remaining kind. Relations are skipped here and checked below as null or as
// empty lists.
TEST(ModelDefaults, EveryNewObjectStartsEmpty) {
    std::vector<std::shared_ptr<db::Object>> objects{std::make_shared<Media>(),     std::make_shared<MediaDetails>(),
                                                     std::make_shared<Temporada>(), std::make_shared<Capitulo>(),
                                                     std::make_shared<Enlace>(),    std::make_shared<Artistas>()};
    for (const auto& object : objects) {
        const auto& schema = object->objectSchema();
        for (const auto& property : schema.properties()) {
            SCOPED_TRACE(schema.name() + "." + property.name);
            if (!property.isScalar()) continue;
            db::Value expected = property.kind == db::PropertyKind::Text      ? db::Value(std::string())
                                 : property.kind == db::PropertyKind::Integer ? db::Value(std::int64_t{0})
                                                                             : db::Value(false);
            EXPECT_EQ(object->value(property.name), expected);
        }
    }
    auto details = std::make_shared<MediaDetails>();
    EXPECT_EQ(std::make_shared<Media>()->mediaDetails(), nullptr);
    EXPECT_EQ(details->artistas().count() + details->genero().count() + details->temporadas().count() +
                  details->enlaces().count() + std::make_shared<Capitulo>()->enlaces().count() +
                  std::make_shared<Temporada>()->capitulos().count(),
              0u);
    // Links and artists are keyed by href, so two with the same href are one stored object.
    EXPECT_EQ(Enlace::schema().primaryKey(), "href");
    EXPECT_EQ(Artistas::schema().primaryKey(), "href");
    EXPECT_EQ(Capitulo::schema().primaryKey(), "id");
}

// Fields are read and written by name as db::Value; an unknown name, a value of the wrong kind or
// a relation name throws db::Error.
TEST(ModelDefaults, KeyValueAccessByName) {
    Media media(db::ValueMap{{"title", db::Value(std::string("Dune"))}, {"catalogPage", db::Value(std::int64_t{3})}});
    EXPECT_EQ(media.title(), "Dune");
    media.setValue("isSerie", true);
    EXPECT_TRUE(media.isSerie());
    EXPECT_EQ(std::get<std::int64_t>(media.value("catalogPage")), 3);
    EXPECT_THROW(media.value("nope"), db::Error);
    EXPECT_THROW(media.setValue("catalogPage", "three"), db::Error);
    EXPECT_THROW(media.value("mediaDetails"), db::Error);
}

// Adding an object whose key is already stored replaces every field, down to setting the details
// link to null. The title keeps its place in store order, ahead of b.
TEST_F(DatabaseTest, ReplaceKeepsFirstStoreOrderAndTakesEveryNewValue) {
    auto details = std::make_shared<MediaDetails>();
    details->setId("a");
    auto first = title("a", "Primera");
    first->setStatus("Pending");
    first->setCatalogPage(4);
    first->setMediaDetails(details);
    write([&] {
        database->add(first);
        database->add(title("b", "Segunda"));
    });
    EXPECT_TRUE(first->isManaged());
    ASSERT_NE(first->mediaDetails(), nullptr);

    // The replacing title carries no details, another status and page.
    auto replacement = title("a", "Primera otra vez");
    replacement->setStatus("Seen");
    replacement->setCatalogPage(2);
    write([&] { database->add(replacement); });

    auto all = database->objects<Media>();
    ASSERT_EQ(all.count(), 2u);
    EXPECT_EQ(all[0]->id(), "a");
    EXPECT_EQ(all[1]->id(), "b");
    // The object read before the replace shows the stored values of now.
    EXPECT_EQ(first->title(), "Primera otra vez");
    EXPECT_EQ(first->status(), "Seen");
    EXPECT_EQ(first->catalogPage(), 2);
    EXPECT_EQ(first->mediaDetails(), nullptr);
    // The details stay stored under their own key; nothing deletes them.
    EXPECT_NE(database->object<MediaDetails>("a"), nullptr);
}

// Both episodes hold a link with the same href, so only one Enlace is stored, and the second add
// overwrote host with otherhost. A later edit through one episode's list shows through the
// other's.
TEST_F(DatabaseTest, OneStoredLinkIsSharedByEveryListHoldingItsKey) {
    auto one = episode("e1", 1);
    auto two = episode("e2", 2);
    one->enlaces().append(makeLink("https://site/l/1", "vidhost"));
    two->enlaces().append(makeLink("https://site/l/1", "otherhost"));
    write([&] { database->add(std::vector{one, two}); });

    EXPECT_EQ(database->objects<Enlace>().count(), 1u);
    EXPECT_EQ(one->enlaces().first()->host(), "otherhost");  // the last store wins

    write([&] { one->enlaces().first()->setHostLink("https://vidhost/v/9"); });
    EXPECT_EQ(two->enlaces().first()->hostLink(), "https://vidhost/v/9");
}

// A MediaDetails added without its id ever being set is stored under the empty key and is found by
// it.
TEST_F(DatabaseTest, DetailsStoredBeforeTheirIdIsSetLiveUnderTheEmptyKey) {
    write([&] { database->add(std::make_shared<MediaDetails>()); });
    EXPECT_NE(database->object<MediaDetails>(""), nullptr);
}

TEST_F(DatabaseTest, StoredListsAppendClearCountIndexIterateAndFilter) {
    auto season = std::make_shared<Temporada>();
    season->setId("sT1");
    write([&] { database->add(season); });

    write([&] {
        season->capitulos().append(episode("c1", 1));
        season->capitulos().append(std::vector{episode("c2", 2), episode("c3", 3)});
    });
    auto list = season->capitulos();
    ASSERT_EQ(list.count(), 3u);
    EXPECT_EQ(list.first()->id(), "c1");
    EXPECT_EQ(list[2]->id(), "c3");
    // at returns nullptr for an index past the end rather than throwing.
    EXPECT_EQ(list.at(3), nullptr);
    std::vector<std::string> order;
    for (const auto& item : list) order.push_back(item->id());
    EXPECT_EQ(order, (std::vector<std::string>{"c1", "c2", "c3"}));
    EXPECT_EQ(list.filter("id == %@", "c2").first()->capitulo(), 2);

    // removeAll only unlinks the episodes from the season: they stay stored, and a stored one can
    // be appended again.
    write([&] { list.removeAll(); });
    EXPECT_EQ(list.count(), 0u);
    EXPECT_EQ(database->objects<Capitulo>().count(), 3u);  // clearing a list deletes nothing

    write([&] { list.append(database->object<Capitulo>("c3")); });
    EXPECT_EQ(list.first()->id(), "c3");
}

// keys() gives the primary keys in list order both before the season is stored and after, and an
// emptied stored list has none.
TEST_F(DatabaseTest, ListKeysComeInListOrderStandaloneAndStored) {
    auto season = std::make_shared<Temporada>();
    season->setId("sK");
    season->capitulos().append(std::vector{episode("c2", 2), episode("c1", 1), episode("c3", 3)});
    const std::vector<std::string> order{"c2", "c1", "c3"};
    EXPECT_EQ(season->capitulos().keys(), order);
    write([&] { database->add(season); });
    EXPECT_EQ(database->object<Temporada>("sK")->capitulos().keys(), order);
    write([&] { season->capitulos().removeAll(); });
    EXPECT_TRUE(database->object<Temporada>("sK")->capitulos().keys().empty());
}

// A stored user list takes the page's titles in their order, and a list of the same titles in
// another order, or with one title more or less, replaces it.
TEST_F(DatabaseTest, AStoredUserListFollowsEveryChangeOfItsTitlesAndTheirOrder) {
    write([&] { database->add(std::vector{title("a", "A"), title("b", "B"), title("c", "C")}); });
    // Writes the titles for the given keys as the series half of Pending, then reads the list
    // back; each step must return exactly the keys written.
    const auto stored = [&](const std::vector<std::string>& keys) {
        StoredTitles titles;
        for (const auto& key : keys) titles.push_back(database->object<Media>(key));
        write([&] { setStoredUserList(*database, "Pending", true, titles); });
        std::vector<std::string> ids;
        for (const auto& listed : storedUserList(*database, "Pending", true)) ids.push_back(listed->id());
        return ids;
    };
    // The sequence repeats a list, reverses it, drops one title, adds it back, empties the list
    // and then sets one title, so each kind of change must replace what was stored.
    for (const auto& keys : std::vector<std::vector<std::string>>{
             {"a", "b", "c"}, {"a", "b", "c"}, {"c", "b", "a"}, {"c", "b"}, {"c", "b", "a"}, {}, {"b"}}) {
        EXPECT_EQ(stored(keys), keys);
    }
}

// A text list keeps its duplicates and their order once stored.
TEST_F(DatabaseTest, TextListsKeepTheirOrder) {
    auto details = std::make_shared<MediaDetails>();
    details->setId("d");
    details->genero().append(std::vector<std::string>{"Drama", "Acción", "Drama"});
    write([&] { database->add(details); });
    EXPECT_EQ(database->object<MediaDetails>("d")->genero().toVector(),
              (std::vector<std::string>{"Drama", "Acción", "Drama"}));
}

// An exception thrown inside write rolls the transaction back. write returns false with the
// exception's message as error, the stored title's change is undone, and the added object stays
// unstored with its own values.
TEST_F(DatabaseTest, AFailedWriteLeavesStoredAndNewObjectsAsTheyWere) {
    write([&] { database->add(title("kept", "Antes")); });
    auto stored = database->object<Media>("kept");
    auto fresh = title("new", "Nueva");

    std::string error;
    bool committed = database->write(
        [&] {
            stored->setTitle("Después");
            database->add(fresh);
            throw std::runtime_error("disk on fire");
        },
        &error);
    EXPECT_FALSE(committed);
    EXPECT_EQ(error, "disk on fire");
    EXPECT_EQ(stored->title(), "Antes");
    EXPECT_EQ(database->object<Media>("new"), nullptr);
    EXPECT_FALSE(fresh->isManaged());
    EXPECT_EQ(fresh->title(), "Nueva");
    // The handle is usable afterwards.
    write([&] { database->add(fresh); });
    EXPECT_EQ(database->objects<Media>().count(), 2u);
}

// Outside a write, setting a field, adding, and even setting the key of a stored object all throw
// db::Error, and nothing changes.
TEST_F(DatabaseTest, WritesOutsideATransactionAreRefused) {
    write([&] { database->add(title("x", "X")); });
    auto stored = database->object<Media>("x");
    EXPECT_THROW(stored->setTitle("Y"), db::Error);
    EXPECT_THROW(database->add(title("y", "Y")), db::Error);
    EXPECT_THROW(stored->setId("z"), db::Error);
    EXPECT_EQ(stored->title(), "X");
}

// setValue on a result sets the field on every object in it. Since results are live, the filtered
// result is then empty, and both titles appear under the empty status.
TEST_F(DatabaseTest, SettingAFieldOnAWholeResult) {
    for (auto id : {"1", "2", "3"}) {
        auto media = title(id, id);
        media->setStatus(std::string(id) == "2" ? "Seen" : "Pending");
        write([&] { database->add(media); });
    }
    auto pending = database->objects<Media>().filter("status == %@ and isSerie == false", "Pending");
    EXPECT_EQ(pending.count(), 2u);
    write([&] { pending.setValue("status", ""); });
    EXPECT_EQ(pending.count(), 0u);  // results are live
    EXPECT_EQ(database->objects<Media>().filter("status == %@ and isSerie == false", "").count(), 2u);
}

// objectsByKey returns, in one call, a map from key to stored object for every key found. Missing
// keys get no entry and a key asked twice appears once, so 302 keys give 300 entries.
TEST_F(DatabaseTest, ObjectsByKeyFindsAWholePageInOneCall) {
    std::vector<std::string> keys;
    write([&] {
        for (int i = 0; i < 300; ++i) {
            const auto number = std::to_string(i);
            keys.push_back(std::string("k").append(number));
            database->add(title(keys.back(), std::string("T").append(number)));
        }
    });
    keys.push_back("missing");
    keys.push_back("k7");  // asked twice
    auto found = database->objectsByKey<Media>(keys);
    EXPECT_EQ(found.size(), 300u);
    EXPECT_EQ(found.count("missing"), 0u);
    ASSERT_TRUE(found.count("k299"));
    EXPECT_EQ(found["k299"]->title(), "T299");
    EXPECT_TRUE(found["k7"]->isManaged());
    EXPECT_TRUE(database->objectsByKey<Media>({}).empty());
}

// setValues checks every name and kind first and throws before writing any: year takes text, not
// an integer, and nope is no field, so title stays Viejo. Setting the key to the value it already
// has is accepted.
TEST_F(DatabaseTest, SetValuesChecksEveryFieldBeforeWritingAny) {
    write([&] { database->add(title("s", "Viejo")); });
    auto stored = database->object<Media>("s");
    write([&] {
        EXPECT_THROW(stored->setValues({{"title", "Nuevo"}, {"year", std::int64_t{2001}}}), db::Error);
        EXPECT_THROW(stored->setValues({{"title", "Nuevo"}, {"nope", "x"}}), db::Error);
        EXPECT_EQ(stored->title(), "Viejo");
        stored->setValues({{"title", "Nuevo"}, {"status", "Seen"}, {"isSerie", true}, {"id", "s"}});
        // Values it already has write nothing, so no cached read has to be dropped.
        const auto before = database->stamp();
        stored->setValues({{"title", "Nuevo"}, {"status", "Seen"}});
        EXPECT_TRUE(database->stamp() == before);
        // One changed field is enough to move the stamp.
        stored->setValues({{"title", "Nuevo"}, {"status", "Pending"}});
        EXPECT_FALSE(database->stamp() == before);
        stored->setValues({{"status", "Seen"}});
    });
    EXPECT_EQ(stored->title(), "Nuevo");
    EXPECT_EQ(stored->status(), "Seen");
    EXPECT_TRUE(stored->isSerie());
    EXPECT_THROW(stored->setValues({{"title", "Fuera"}}), db::Error);  // outside a write

    // A standalone object takes setValues without a write, since nothing of it is stored yet.
    auto standalone = title("t", "Suelto");
    standalone->setValues({{"rating", "8"}, {"catalogPage", std::int64_t{4}}});
    EXPECT_EQ(standalone->rating(), "8");
    EXPECT_EQ(standalone->catalogPage(), 4);
}
