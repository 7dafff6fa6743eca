/*
 * Tests the predicate language of Results::filter on the fixture's handle. %@ arguments bind in
 * order and are checked against the field's kind, comparisons join with AND or and, CONTAINS[nc]
 * matches text without regard to case, and forms outside that set throw db::Error. The QueryTest
 * fixture adds store, which commits one Media per write, and ids, which lists a result's keys in
 * the order it yields them.
 */
#include "DatabaseTest.h"

#include "model/Media.h"

namespace {

class QueryTest : public DatabaseTest {
protected:
    // Adds one Media with the given fields in its own write, so each title is committed before the
    // next is stored.
    void store(const std::string& id, const std::string& name, const std::string& status, bool serie,
               std::int64_t page) {
        auto media = std::make_shared<Media>();
        media->setId(id);
        media->setTitle(name);
        media->setStatus(status);
        media->setIsSerie(serie);
        media->setCatalogPage(page);
        write([&] { database->add(media); });
    }
    // Collects ids in the order the results yield them; the tests compare this against store
    // order.
    std::vector<std::string> ids(const db::Results<Media>& results) {
        std::vector<std::string> out;
        for (const auto& media : results) out.push_back(media->id());
        return out;
    }
};

}  // namespace

TEST_F(QueryTest, CataloguePagePredicate) {
    store("s1", "Uno", "CatalogoSeriesTodo", true, 2);
    store("f1", "Dos", "CatalogoSeriesTodo", false, 2);
    store("s2", "Tres", "CatalogoSeriesTodo", true, 3);
    store("s3", "Cuatro", "CatalogoSeriesTodo", true, 2);
    // Three %@ arguments bind in order to a text, a bool and an integer field. s2 is on page 3 and
    // f1 is not a series, which leaves s1 and s3.
    auto page = database->objects<Media>().filter("status == %@ AND isSerie == %@ AND catalogPage == %@",
                                                  "CatalogoSeriesTodo", true, 2);
    EXPECT_EQ(ids(page), (std::vector<std::string>{"s1", "s3"}));

    // A title moved to another page is no longer found.
    write([&] { database->object<Media>("s1")->setCatalogPage(5); });
    // page is not filtered again: results are live, so after s1 moves to page 5 the same object
    // yields only s3.
    EXPECT_EQ(ids(page), (std::vector<std::string>{"s3"}));
}

TEST_F(QueryTest, ListPredicatesForFilmsAndSeries) {
    store("f1", "Peli", "Pending", false, 0);
    store("s1", "Serie", "Pending", true, 0);
    store("f2", "Otra", "Seen", false, 0);
    auto all = database->objects<Media>();
    // The conjunction may be written AND or and, and a bool may be written into the predicate as
    // false or true instead of being passed as an argument.
    EXPECT_EQ(ids(all.filter("status == %@ AND isSerie == false", "Pending")), std::vector<std::string>{"f1"});
    EXPECT_EQ(ids(all.filter("status == %@ and isSerie == false", "Pending")), std::vector<std::string>{"f1"});
    EXPECT_EQ(ids(all.filter("status == %@ and isSerie == true", "Pending")), std::vector<std::string>{"s1"});
    EXPECT_EQ(ids(all.filter("id == %@", "f2")), std::vector<std::string>{"f2"});
}

TEST_F(QueryTest, ContainsIgnoresCaseAcrossUnicode) {
    store("1", "El SEÑOR de los Anillos", "", false, 0);
    store("2", "ÁRBOL DE LA VIDA", "", false, 0);
    store("3", "Straße nach Süden", "", false, 0);
    store("4", "Otra cosa", "", false, 0);
    struct Case { const char* text; std::vector<std::string> expected; };
    // CONTAINS[nc] matches without regard to case, including accented capitals and ß against SS.
    // "la" matches only title 2, since no other title holds those two letters together, and a text
    // found nowhere yields an empty result.
    for (const auto& c : std::vector<Case>{{"señor", {"1"}},
                                           {"árbol", {"2"}},
                                           {"la", {"2"}},
                                           {"STRASSE", {"3"}},
                                           {"SÜDEN", {"3"}},
                                           {"anillos", {"1"}},
                                           {"nada", {}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ids(database->objects<Media>().filter("title CONTAINS[nc] %@", c.text)), c.expected);
    }
}

// Seasons 0, 1 and 12 each get episodes 1 and 2. A number written into the predicate text must
// pick the same season and episode as the same number passed as %@, so numero = 1 must not also
// match 12, and 7 matches nothing.
TEST_F(QueryTest, NumberWrittenIntoThePredicateSelectsLikeTheArgument) {
    auto details = std::make_shared<MediaDetails>();
    details->setId("serie");
    for (std::int64_t n : {0, 1, 12}) {
        auto season = Temporada::initFromScrape(n);
        season->setId("serieT" + std::to_string(n));
        for (std::int64_t e : {1, 2}) {
            auto capitulo = std::make_shared<Capitulo>();
            capitulo->setId(season->id() + "E" + std::to_string(e));
            capitulo->setCapitulo(e);
            season->capitulos().append(capitulo);
        }
        details->temporadas().append(season);
    }
    write([&] { database->add(details); });
    auto seasons = details->temporadas();
    for (std::int64_t n : {0, 1, 12}) {
        auto byArgument = seasons.filter("numero = %@", n).first();
        auto byText = seasons.filter("numero = " + std::to_string(n)).first();
        ASSERT_NE(byText, nullptr);
        EXPECT_TRUE(byText->isSameObject(*byArgument));
        EXPECT_EQ(byText->capitulos().filter("capitulo = 2").first()->id(),
                  byArgument->capitulos().filter("capitulo = %@", 2).first()->id());
    }
    EXPECT_EQ(seasons.filter("numero = 7").count(), 0u);
}

TEST_F(QueryTest, ArgumentsAreNeverReadAsSql) {
    store("1", "Uno", "Pending", false, 0);
    // An argument is compared as a whole value: quotes in it don't change the predicate, so no id
    // equals this text. Likewise, % in a CONTAINS argument is matched as a character, not as a
    // wildcard, and no title contains one.
    EXPECT_EQ(database->objects<Media>().filter("id == %@", "1' OR '1'='1").count(), 0u);
    EXPECT_EQ(database->objects<Media>().filter("title CONTAINS[nc] %@", "%").count(), 0u);
}

TEST_F(QueryTest, UnknownPredicatesAreRejected) {
    auto all = database->objects<Media>();
    // Each of these forms must throw db::Error: an unknown operator, an unknown field, OR, a
    // missing right side, an empty predicate, a comparison on a relation, and CONTAINS on an
    // integer field.
    for (const char* predicate : {"title LIKE %@", "nope == %@", "id == %@ OR id == %@", "id ==", "",
                                  "mediaDetails == %@", "catalogPage CONTAINS[nc] %@"}) {
        SCOPED_TRACE(predicate);
        EXPECT_THROW(all.filter(predicate, "x", "y"), db::Error);
    }
    EXPECT_THROW(all.filter("catalogPage == %@", "2"), db::Error);  // wrong kind
    EXPECT_THROW(all.filter("id == %@"), db::Error);                 // missing argument
    EXPECT_THROW(all.filter("id == %@", "a", "b"), db::Error);       // extra argument
}

// Integer arguments of another width or signedness, here size_t and short, are accepted for an
// integer field and select like an int64.
TEST_F(QueryTest, IntegerArgumentsOfAnyWidth) {
    store("1", "Uno", "CatalogoPelisTodo", false, 4);
    std::size_t page = 4;
    short shortPage = 4;
    EXPECT_EQ(database->objects<Media>().filter("catalogPage == %@", page).count(), 1u);
    EXPECT_EQ(database->objects<Media>().filter("catalogPage == %@", shortPage).count(), 1u);
}
