/*
 * Tests how Media and its nested records (MediaDetails, Temporada, Capitulo, Enlace, Artistas) are
 * read from JSON with initFromJSON and written back with toDictionary. Readers fall back to
 * defaults when a value has the wrong kind. They skip list entries that are not objects or that
 * lack a non-empty "id" or "href". Writers emit every key with a non-null value but never write
 * the user's status or seen mark. The DatabaseTest fixture's write() wraps database changes. When
 * a record's id is already stored, the reader takes the stored status, page and seen mark, and
 * add() fills only the gaps in stored details while keeping every stored season and episode in
 * number order.
 */
#include "DatabaseTest.h"

#include "model/Media.h"

namespace {

// A parse failure is reported against the text, and the test carries on with an empty Json.
Json parse(const std::string& text) {
    auto json = Json::parse(text);
    EXPECT_TRUE(json.has_value()) << text;
    return json.value_or(Json());
}

// The final link is "/go/" plus the href, so the two URLs of a link always differ.
std::shared_ptr<Enlace> makeLink(const std::string& href) {
    auto enlace = Enlace::initFromScrape("vidhost", "uploader", "HD", "Buena", "Español", "", href);
    enlace->setFinalLink("/go/" + href);
    return enlace;
}

// A series with two seasons of two episodes, links, cast and genres.
std::shared_ptr<Media> fullSeries() {
    auto media = Media::initFromScrape("s9", "Serie Nueve", "2019", "https://img/p.jpg", "7.5", "/serie/9");
    media->setIsSerie(true);
    media->setStatus("Following");
    media->setCatalogPage(3);
    auto details = MediaDetails::initFromScrape("Sinopsis", "https://img/c.jpg", "2019-01-01", "45 min", "tt9",
                                                "99", "999", true, "");
    details->setId("s9");
    details->genero().append(std::vector<std::string>{"Drama", "Misterio"});
    details->artistas().append(Artistas::initFromScrape("Ana", "https://img/a.jpg", "Detective", "/actor/ana"));
    details->artistas().append(Artistas::initFromScrape("Luis", "", "Juez", "/actor/luis"));
    for (int season = 1; season <= 2; ++season) {
        auto temporada = Temporada::initFromScrape(season);
        temporada->setId("s9T" + std::to_string(season));
        for (int number = 1; number <= 2; ++number) {
            // Episode ids look like "s9-2x1", one per season and number. The store test below
            // relies on this to count 4 episodes and 8 links.
            auto id = "s9-" + std::to_string(season) + "x" + std::to_string(number);
            auto episode = Capitulo::initFromScrape(id, season, number, "Episodio", "2019", "", "https://site/" + id, "2");
            episode->enlaces().append(makeLink("https://site/l/" + id + "/a"));
            episode->enlaces().append(makeLink("https://site/l/" + id + "/b"));
            temporada->capitulos().append(episode);
        }
        details->temporadas().append(temporada);
    }
    media->setMediaDetails(details);
    return media;
}

}  // namespace

TEST(Records, TitleWithoutDetailsIsAnEmptyObject) {
    auto media = Media::initFromScrape("m1", "Uno", "2000", "", "", "");
    // With no details attached the writer gives an empty object, even though id and title are set.
    EXPECT_EQ(media->toDictionary(), nlohmann::json::object());
}

TEST(Records, WritersUseTheRecordKindsAndNeverNull) {
    auto media = std::make_shared<Media>();
    media->setMediaDetails(std::make_shared<MediaDetails>());
    auto record = media->toDictionary();
    // Even a default Media writes all 10 keys, with year and status as text. Its details write 14
    // keys, and their lists come out as empty arrays rather than null.
    EXPECT_EQ(record.size(), 10u);
    EXPECT_TRUE(record["year"].is_string());
    EXPECT_TRUE(record["status"].is_string());
    EXPECT_TRUE(record["isSerie"].is_boolean());
    EXPECT_TRUE(record["catalogPage"].is_number_integer());
    const auto& details = record["mediaDetails"];
    EXPECT_EQ(details.size(), 14u);
    for (auto key : {"genero", "artistas", "enlaces", "temporadas"}) EXPECT_EQ(details[key], nlohmann::json::array()) << key;
    for (auto& [key, value] : details.items()) EXPECT_FALSE(value.is_null()) << key;

    auto episode = std::make_shared<Capitulo>();
    auto episodeRecord = episode->toDictionary();
    EXPECT_EQ(episodeRecord.size(), 12u);
    EXPECT_TRUE(episodeRecord["visto"].is_boolean());
    // numeroEnlaces is written as text, while temporada and capitulo are integers.
    EXPECT_TRUE(episodeRecord["numeroEnlaces"].is_string());
    EXPECT_TRUE(episodeRecord["temporada"].is_number_integer());
    EXPECT_TRUE(episodeRecord["capitulo"].is_number_integer());
    EXPECT_TRUE(episodeRecord.contains("image"));
    auto season = std::make_shared<Temporada>()->toDictionary();
    EXPECT_TRUE(season["numero"].is_number_integer());
    EXPECT_EQ(season["capitulos"], nlohmann::json::array());
    auto link = std::make_shared<Enlace>()->toDictionary();
    EXPECT_EQ(link.size(), 9u);
    for (auto& [key, value] : link.items()) EXPECT_TRUE(value.is_string()) << key;
}

TEST(Records, YearIsReadAsANumberOrNumericText) {
    struct Case { const char* record; const char* year; };
    // Numbers and numeric text are both taken, and 2019.0 becomes "2019". A missing, null or
    // non-numeric year gives "0", and -3 is kept as "-3".
    for (const auto& c : std::vector<Case>{{R"({"year": 2019})", "2019"},
                                           {R"({})", "0"},
                                           {R"({"year": -3})", "-3"},
                                           {R"({"year": "2019"})", "2019"},
                                           {R"({"year": "20x9"})", "0"},
                                           {R"({"year": null})", "0"},
                                           {R"({"year": 2019.0})", "2019"}}) {
        EXPECT_EQ(Media::initFromJSON(parse(c.record))->year(), c.year) << c.record;
    }
}

TEST_F(DatabaseTest, ReadersFallBackToDefaults) {
    // The cases are a status the reader ignores, details that are null, details without an "id",
    // details as an array, and top-level values that are not objects. Each one yields defaults and
    // no details.
    for (const char* text : {R"({"id": "m", "status": "Pending"})", R"({"id": "m", "mediaDetails": null})",
                             R"({"id": "m", "mediaDetails": {"sinopsis": "sin clave"}})",
                             R"({"id": "m", "mediaDetails": [1]})", R"([1, 2])", R"("text")"}) {
        SCOPED_TRACE(text);
        auto media = Media::initFromJSON(parse(text));
        EXPECT_EQ(media->status(), "");
        EXPECT_EQ(media->year(), "0");
        // No details record with its key: no details, rather than a details object under "".
        EXPECT_EQ(media->mediaDetails(), nullptr);
    }
    // The null genre becomes an empty string, and isSerie 1 is not a boolean, so it reads as
    // false.
    auto details = MediaDetails::initFromJSON(parse(R"({"id": "d", "genero": ["Drama", null, "Terror"], "isSerie": 1})"));
    EXPECT_EQ(details->genero().toVector(), (std::vector<std::string>{"Drama", "", "Terror"}));
    EXPECT_FALSE(details->isSerie());
    EXPECT_EQ(Temporada::initFromJSON(parse(R"({"id": "x"})"))->numero(), 0);
    // A numeric host is the wrong kind and reads as "". The unknown "extra" key is ignored.
    auto link = Enlace::initFromJSON(parse(R"({"href": "h", "host": 5, "extra": "ignored"})"));
    EXPECT_EQ(link->href(), "h");
    EXPECT_EQ(link->host(), "");
}

TEST_F(DatabaseTest, EntriesThatAreNotRecordsOrLackTheirKeyAreSkipped) {
    auto details = MediaDetails::initFromJSON(parse(R"({
      "id": "d1",
      "artistas": [{"nombre": "Sin enlace"}, {"nombre": "Ana", "href": "/actor/ana"}, "Luis", null, {"href": ""}],
      "enlaces": [7, {"host": "sin href"}, {"href": "https://site/l/1"}],
      "temporadas": [{"nombre": "sin id", "capitulos": []}, [], {"id": "d1T1", "capitulos": [
        {"nombre": "sin id"}, {"id": "d1-1", "enlaces": [{"host": "x"}, {"href": "https://site/l/2"}]}, true]}]
    })"));
    // Of the five cast entries only "Ana" is an object with a non-empty href. A season without an
    // id and a season given as an array are dropped, and so are episodes without an id or that are
    // not objects.
    ASSERT_EQ(details->artistas().count(), 1u);
    EXPECT_EQ(details->artistas()[0]->nombre(), "Ana");
    ASSERT_EQ(details->enlaces().count(), 1u);
    EXPECT_EQ(details->enlaces()[0]->href(), "https://site/l/1");
    ASSERT_EQ(details->temporadas().count(), 1u);
    auto episodes = details->temporadas()[0]->capitulos();
    ASSERT_EQ(episodes.count(), 1u);
    EXPECT_EQ(episodes[0]->id(), "d1-1");
    ASSERT_EQ(episodes[0]->enlaces().count(), 1u);
    EXPECT_EQ(episodes[0]->enlaces()[0]->href(), "https://site/l/2");
}

namespace {

// A whole title record written by hand: every key of every record type holds a value other
// than its default, so a key that a reader or writer drops or swaps shows up.
const char* kFullRecord = R"({
  "id": "s9", "title": "Serie Nueve", "year": "2019", "poster": "https://img/p.jpg", "rating": "7.5",
  "href": "https://site/serie/9", "status": "Following", "isSerie": true, "catalogPage": 3,
  "mediaDetails": {
    "id": "s9", "sinopsis": "Una sinopsis", "cover": "https://img/c.jpg", "fecha": "2019-01-01",
    "duracion": "45 min", "isSerie": true, "href": "https://site/aportes/serie/9",
    "genero": ["Drama", "Misterio"],
    "artistas": [{"nombre": "Ana", "interpreta": "Detective", "imagen": "https://img/a.jpg", "href": "/actor/ana"}],
    "imdb": "tt9", "thetvdb": "99", "themoviedb": "999",
    "enlaces": [{"host": "vidhost", "uploader": "pepe", "calidad": "HD", "sonido": "Buena", "idioma": "Español",
                 "subtitulos": "Inglés", "href": "https://site/l/f", "finalLink": "/go/f",
                 "hostLink": "https://vid.test/e/f"}],
    "temporadas": [{"id": "s9T2", "nombre": "Temporada 2", "numero": 2, "imagen": "https://img/t2.jpg",
      "capitulos": [{"id": "s9-2x5", "temporada": 2, "capitulo": 5, "nombre": "Cinco", "image": "https://img/e5.jpg",
                     "sinopsis": "Pasa algo", "fecha": "2019-02-05", "poster": "https://img/e5p.jpg",
                     "href": "https://site/aportes/capitulo/5", "visto": true,
                     "enlaces": [{"host": "otrohost", "uploader": "ana", "calidad": "720p", "sonido": "Regular",
                                  "idioma": "Latino", "subtitulos": "Español", "href": "https://site/l/5",
                                  "finalLink": "/go/5", "hostLink": "https://vid.test/e/5"}],
                     "numeroEnlaces": "1"}]}]
  }
})";

}  // namespace

// Every value in kFullRecord differs from its default, so one read and write pair catches a
// dropped or swapped key in any record type.
TEST_F(DatabaseTest, AHandWrittenRecordIsReadIntoEveryFieldAndWrittenBackUnchanged) {
    const auto record = nlohmann::json::parse(kFullRecord);
    auto media = Media::initFromJSON(parse(kFullRecord));
    EXPECT_EQ(media->id(), "s9");
    EXPECT_EQ(media->title(), "Serie Nueve");
    EXPECT_EQ(media->year(), "2019");
    EXPECT_EQ(media->poster(), "https://img/p.jpg");
    EXPECT_EQ(media->rating(), "7.5");
    EXPECT_EQ(media->href(), "https://site/serie/9");
    EXPECT_EQ(media->status(), "");  // never read
    EXPECT_TRUE(media->isSerie());
    EXPECT_EQ(media->catalogPage(), 3);
    auto details = media->mediaDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->id(), "s9");
    EXPECT_EQ(details->sinopsis(), "Una sinopsis");
    EXPECT_EQ(details->cover(), "https://img/c.jpg");
    EXPECT_EQ(details->fecha(), "2019-01-01");
    EXPECT_EQ(details->duracion(), "45 min");
    EXPECT_TRUE(details->isSerie());
    EXPECT_EQ(details->href(), "https://site/aportes/serie/9");
    EXPECT_EQ(details->genero().toVector(), (std::vector<std::string>{"Drama", "Misterio"}));
    EXPECT_EQ(details->imdb(), "tt9");
    EXPECT_EQ(details->thetvdb(), "99");
    EXPECT_EQ(details->themoviedb(), "999");
    auto cast = details->artistas()[0];
    EXPECT_EQ(cast->nombre() + "|" + cast->interpreta() + "|" + cast->imagen() + "|" + cast->href(),
              "Ana|Detective|https://img/a.jpg|/actor/ana");
    auto film = details->enlaces()[0];
    EXPECT_EQ(film->host() + "|" + film->uploader() + "|" + film->calidad() + "|" + film->sonido() + "|" +
                  film->idioma() + "|" + film->subtitulos() + "|" + film->href() + "|" + film->finalLink() + "|" +
                  film->hostLink(),
              "vidhost|pepe|HD|Buena|Español|Inglés|https://site/l/f|/go/f|https://vid.test/e/f");
    auto season = details->temporadas()[0];
    EXPECT_EQ(season->id(), "s9T2");
    EXPECT_EQ(season->nombre(), "Temporada 2");
    EXPECT_EQ(season->numero(), 2);
    EXPECT_EQ(season->imagen(), "https://img/t2.jpg");
    auto episode = season->capitulos()[0];
    EXPECT_EQ(episode->id(), "s9-2x5");
    EXPECT_EQ(episode->temporada(), 2);
    EXPECT_EQ(episode->capitulo(), 5);
    EXPECT_EQ(episode->nombre(), "Cinco");
    EXPECT_EQ(episode->image(), "https://img/e5.jpg");
    EXPECT_EQ(episode->sinopsis(), "Pasa algo");
    EXPECT_EQ(episode->fecha(), "2019-02-05");
    EXPECT_EQ(episode->poster(), "https://img/e5p.jpg");
    EXPECT_EQ(episode->href(), "https://site/aportes/capitulo/5");
    EXPECT_FALSE(episode->visto());  // the shared API's mark is somebody else's
    EXPECT_EQ(episode->numeroEnlaces(), "1");
    EXPECT_EQ(episode->enlaces()[0]->idioma(), "Latino");

    // Written back, it is the hand-written record again, but for the status and the seen mark
    // that were not read.
    auto expected = record;
    // Only the two fields the reader ignores differ from the hand-written record.
    expected["status"] = "";
    expected["mediaDetails"]["temporadas"][0]["capitulos"][0]["visto"] = false;
    EXPECT_EQ(media->toDictionary(), expected);
    // The user's list word and seen mark are the account's: the shared API never gets them.
    media->setStatus("Following");
    episode->setVisto(true);
    // Setting the status and the seen mark afterwards does not change what is written.
    EXPECT_EQ(media->toDictionary(), expected);
    EXPECT_EQ(episode->toDictionary(), expected["mediaDetails"]["temporadas"][0]["capitulos"][0]);
    // A link record is written back exactly as it was hand-written.
    EXPECT_EQ(film->toDictionary(), record["mediaDetails"]["enlaces"][0]);
}

// The stored copy starts with an empty cover and an empty episode image, and its episode is then
// marked seen. The sparse record must fill those two gaps and leave everything else as stored.
TEST_F(DatabaseTest, ARecordNeverBlanksWhatIsStoredAndOnlyFillsTheDetailsGaps) {
    // Stored with two gaps the next record fills: the cover and an episode's image.
    auto first = nlohmann::json::parse(kFullRecord);
    first["mediaDetails"]["cover"] = "";
    first["mediaDetails"]["temporadas"][0]["capitulos"][0]["image"] = "";
    write([&] { database->add(Media::initFromJSON(parse(first.dump()))); });
    // The sparse record below says visto false, yet the stored mark of true must survive.
    write([&] { database->object<Capitulo>("s9-2x5")->setVisto(true); });  // the user's mark
    // The same title from the API with every value empty or left out, and one new synopsis.
    auto sparse = Media::initFromJSON(parse(R"({
      "id": "s9", "title": "", "year": "", "poster": "", "isSerie": "yes",
      "mediaDetails": {"id": "s9", "sinopsis": "Nueva", "cover": "https://img/c.jpg", "isSerie": false,
        "genero": ["Comedia"], "artistas": [{"nombre": "Otro", "href": "/actor/otro"}],
        "enlaces": [{"href": "https://site/l/vieja"}],
        "temporadas": [{"id": "s9T2", "nombre": "", "capitulos": [
          {"id": "s9-2x5", "nombre": "Cinco bis", "capitulo": 7, "image": "https://img/e5.jpg", "sinopsis": "",
           "visto": false, "enlaces": [{"href": "https://site/l/vieja"}]}]}]}
    })"));
    write([&] { database->add(sparse); });
    auto stored = database->object<Media>("s9");
    // Empty title, year and poster in the record do not blank the stored values, and the missing
    // rating does not either. isSerie "yes" is not a boolean, so the stored true stays.
    EXPECT_EQ(stored->title(), "Serie Nueve");
    EXPECT_EQ(stored->year(), "2019");
    EXPECT_EQ(stored->poster(), "https://img/p.jpg");
    EXPECT_EQ(stored->rating(), "7.5");
    EXPECT_EQ(stored->href(), "https://site/serie/9");
    EXPECT_TRUE(stored->isSerie());
    auto details = stored->mediaDetails();
    ASSERT_TRUE(details);
    // The details the title page stored are fresher than the API's copy: only the gaps fill.
    EXPECT_EQ(details->sinopsis(), "Una sinopsis");
    // The cover was empty when stored, so the record's value fills it. The record's "Nueva"
    // synopsis, genre, cast and link are ignored because the stored details already have them.
    EXPECT_EQ(details->cover(), "https://img/c.jpg");
    EXPECT_EQ(details->href(), "https://site/aportes/serie/9");
    EXPECT_EQ(details->imdb(), "tt9");
    EXPECT_TRUE(details->isSerie());
    EXPECT_EQ(details->genero().toVector(), (std::vector<std::string>{"Drama", "Misterio"}));
    ASSERT_EQ(details->artistas().count(), 1u);
    EXPECT_EQ(details->artistas()[0]->nombre(), "Ana");
    ASSERT_EQ(details->enlaces().count(), 1u);
    EXPECT_EQ(details->enlaces()[0]->href(), "https://site/l/f");
    auto season = details->temporadas()[0];
    EXPECT_EQ(season->nombre(), "Temporada 2");
    EXPECT_EQ(season->numero(), 2);
    EXPECT_EQ(season->imagen(), "https://img/t2.jpg");
    auto episode = season->capitulos()[0];
    // The record's "Cinco bis" and episode number 7 lose to the stored values, while the empty
    // image takes the record's URL.
    EXPECT_EQ(episode->nombre(), "Cinco");
    EXPECT_EQ(episode->image(), "https://img/e5.jpg");
    EXPECT_EQ(episode->sinopsis(), "Pasa algo");
    EXPECT_EQ(episode->temporada(), 2);
    EXPECT_EQ(episode->capitulo(), 5);
    ASSERT_EQ(episode->enlaces().count(), 1u);
    EXPECT_EQ(episode->enlaces()[0]->href(), "https://site/l/5");
    EXPECT_TRUE(episode->visto());

    // A record of the title without details leaves the stored details linked.
    write([&] { database->add(Media::initFromJSON(parse(R"({"id": "s9", "title": "Otra"})"))); });
    // A non-empty title in a record does replace the stored one, and the stored object is updated
    // in place. The details stay linked even though the record has none.
    EXPECT_EQ(stored->title(), "Otra");
    ASSERT_TRUE(stored->mediaDetails());
    EXPECT_EQ(stored->mediaDetails()->sinopsis(), "Una sinopsis");
}

TEST_F(DatabaseTest, WrittenAndReadBackTitleKeepsEveryListInOrder) {
    auto original = fullSeries();
    auto record = original->toDictionary();
    auto text = record.dump();
    auto read = Media::initFromJSON(parse(text));
    auto again = read->toDictionary();
    EXPECT_EQ(record["status"], "");  // the user's list word is never written
    EXPECT_EQ(again, record);
    auto seasons = read->mediaDetails()->temporadas();
    ASSERT_EQ(seasons.count(), 2u);
    // The second link of season 2's first episode checks that the order of the nested lists
    // survives the round trip.
    EXPECT_EQ(seasons[1]->capitulos()[0]->enlaces()[1]->href(), "https://site/l/s9-2x1/b");
}

TEST_F(DatabaseTest, ReadTitleStoresWithItsWholeGraphInOneWrite) {
    auto read = Media::initFromJSON(parse(fullSeries()->toDictionary().dump()));
    write([&] { database->add(read); });
    // One add stores the whole nested graph: 2 seasons of 2 episodes give 4 episodes, 2 links each
    // give 8 links, and the 2 cast members are stored with them.
    EXPECT_EQ(database->objects<Capitulo>().count(), 4u);
    EXPECT_EQ(database->objects<Enlace>().count(), 8u);
    EXPECT_EQ(database->objects<Artistas>().count(), 2u);
    auto stored = database->object<Media>("s9");
    EXPECT_EQ(stored->mediaDetails()->artistas()[1]->nombre(), "Luis");
    EXPECT_EQ(stored->mediaDetails()->genero().toVector(), (std::vector<std::string>{"Drama", "Misterio"}));
}

TEST_F(DatabaseTest, EpisodeReaderNeverTakesTheSharedRecordsSeenMark) {
    auto seen = Capitulo::initFromScrape("e1", 1, 1, "Uno", "", "", "", "0");
    seen->setVisto(true);
    auto unseen = Capitulo::initFromScrape("e3", 1, 3, "Tres", "", "", "", "0");
    write([&] {
        database->add(seen);
        database->add(unseen);
    });
    struct Case { const char* record; bool visto; };
    // The mark comes from the stored episode with the same id, never from the record. e1 stays
    // seen and e3 unseen, and the unstored e2 is always unseen.
    for (const auto& c : std::vector<Case>{{R"({"id": "e1", "visto": false})", true},
                                           {R"({"id": "e3", "visto": true})", false},
                                           {R"({"id": "e2", "visto": false})", false},
                                           {R"({"id": "e2", "visto": true})", false},
                                           {R"({"id": "e2"})", false}}) {
        EXPECT_EQ(Capitulo::initFromJSON(parse(c.record))->visto(), c.visto) << c.record;
    }
}

TEST_F(DatabaseTest, ARecordKeepsEveryStoredSeasonAndEpisodeInNumberOrder) {
    // Stored from the title page: season 1 with E1-E4 and season 2.
    write([&] {
        database->add(Media::initFromJSON(parse(R"({"id": "o", "mediaDetails": {"id": "o", "temporadas": [
          {"id": "oT1", "numero": 1, "capitulos": [{"id": "o1", "capitulo": 1}, {"id": "o2", "capitulo": 2},
                                                   {"id": "o3", "capitulo": 3}, {"id": "o4", "capitulo": 4}]},
          {"id": "oT2", "numero": 2, "capitulos": [{"id": "o21", "capitulo": 1}]}]}})")));
    });
    // An older copy: no E3, E4 before E2, a new E5 first, season 3 before season 1, no season 2.
    struct Case {
        const char* what;
        const char* record;
        std::vector<std::string> seasons;
        std::vector<std::string> episodes;  // season 1's
    };
    // The cases run in order against the same stored title. The first adds season 3 and episode 5
    // and removes nothing, and the next two show that a repeat or a record without seasons changes
    // nothing.
    const Case cases[] = {
        {"older record", R"({"id": "o", "mediaDetails": {"id": "o", "temporadas": [
           {"id": "oT3", "numero": 3, "capitulos": [{"id": "o31", "capitulo": 1}]},
           {"id": "oT1", "numero": 1, "capitulos": [{"id": "o5", "capitulo": 5}, {"id": "o1", "capitulo": 1},
                                                    {"id": "o4", "capitulo": 4}, {"id": "o2", "capitulo": 2}]}]}})",
         {"oT1", "oT2", "oT3"}, {"o1", "o2", "o3", "o4", "o5"}},
        {"the same record again", R"({"id": "o", "mediaDetails": {"id": "o", "temporadas": [
           {"id": "oT1", "numero": 1, "capitulos": [{"id": "o4", "capitulo": 4}, {"id": "o1", "capitulo": 1}]}]}})",
         {"oT1", "oT2", "oT3"}, {"o1", "o2", "o3", "o4", "o5"}},
        {"a record without seasons", R"({"id": "o", "mediaDetails": {"id": "o"}})",
         {"oT1", "oT2", "oT3"}, {"o1", "o2", "o3", "o4", "o5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write([&] { database->add(Media::initFromJSON(parse(c.record))); });
        auto details = database->object<Media>("o")->mediaDetails();
        std::vector<std::string> seasons, episodes;
        for (const auto& season : details->temporadas()) seasons.push_back(season->id());
        // Index 0 is season 1, because seasons are kept sorted by number.
        for (const auto& episode : details->temporadas()[0]->capitulos()) episodes.push_back(episode->id());
        EXPECT_EQ(seasons, c.seasons);
        EXPECT_EQ(episodes, c.episodes);
    }
}

TEST_F(DatabaseTest, TitleReadBackKeepsTheDevicesStatusAndPage) {
    auto stored = Media::initFromScrape("m1", "Uno", "2000", "", "", "");
    stored->setStatus("Seen");
    stored->setCatalogPage(3);
    write([&] { database->add(stored); });

    // The record's id matches the stored title, so the reader takes the stored status and page
    // instead of the record's "Pending" and 9.
    auto read = Media::initFromJSON(parse(R"j({"id": "m1", "title": "Uno (API)", "status": "Pending", "catalogPage": 9})j"));
    EXPECT_EQ(read->status(), "Seen");
    EXPECT_EQ(read->catalogPage(), 3);
    write([&] { database->add(read); });
    // add updates the stored object in place: it gets the record's title but keeps its own status
    // and page.
    EXPECT_EQ(stored->title(), "Uno (API)");
    EXPECT_EQ(stored->status(), "Seen");
    EXPECT_EQ(stored->catalogPage(), 3);
}
