#include "DatabaseTest.h"

#include "model/Media.h"

namespace {

Json parse(const std::string& text) {
    auto json = Json::parse(text);
    EXPECT_TRUE(json.has_value()) << text;
    return json.value_or(Json());
}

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
    EXPECT_EQ(media->toDictionary(), nlohmann::json::object());
}

TEST(Records, WritersUseTheRecordKindsAndNeverNull) {
    auto media = std::make_shared<Media>();
    media->setMediaDetails(std::make_shared<MediaDetails>());
    auto record = media->toDictionary();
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

TEST(Records, ReadersFallBackToDefaults) {
    for (const char* text : {R"({"id": "m", "status": "Pending"})", R"({"id": "m", "mediaDetails": null})",
                             R"([1, 2])", R"("text")"}) {
        SCOPED_TRACE(text);
        auto media = Media::initFromJSON(parse(text));
        EXPECT_EQ(media->status(), "");
        auto details = media->mediaDetails();
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->id(), "");
        EXPECT_EQ(details->temporadas().count() + details->genero().count(), 0u);
    }
    auto details = MediaDetails::initFromJSON(parse(R"({"genero": ["Drama", null, "Terror"], "isSerie": 1})"));
    EXPECT_EQ(details->genero().toVector(), (std::vector<std::string>{"Drama", "", "Terror"}));
    EXPECT_FALSE(details->isSerie());
    EXPECT_EQ(Temporada::initFromJSON(parse(R"({"id": "x"})"))->numero(), 0);
    auto link = Enlace::initFromJSON(parse(R"({"href": "h", "host": 5, "extra": "ignored"})"));
    EXPECT_EQ(link->href(), "h");
    EXPECT_EQ(link->host(), "");
}

TEST(Records, WrittenAndReadBackTitleKeepsEveryListInOrder) {
    auto original = fullSeries();
    auto record = original->toDictionary();
    auto text = record.dump();
    auto read = Media::initFromJSON(parse(text));
    auto again = read->toDictionary();
    EXPECT_EQ(again["status"], "");  // never read
    again["status"] = record["status"];
    EXPECT_EQ(again, record);
    auto seasons = read->mediaDetails()->temporadas();
    ASSERT_EQ(seasons.count(), 2u);
    EXPECT_EQ(seasons[1]->capitulos()[0]->enlaces()[1]->href(), "https://site/l/s9-2x1/b");
}

TEST_F(DatabaseTest, ReadTitleStoresWithItsWholeGraphInOneWrite) {
    auto read = Media::initFromJSON(parse(fullSeries()->toDictionary().dump()));
    write([&] { database->add(read); });
    EXPECT_EQ(database->objects<Capitulo>().count(), 4u);
    EXPECT_EQ(database->objects<Enlace>().count(), 8u);
    EXPECT_EQ(database->objects<Artistas>().count(), 2u);
    auto stored = database->object<Media>("s9");
    EXPECT_EQ(stored->mediaDetails()->artistas()[1]->nombre(), "Luis");
    EXPECT_EQ(stored->mediaDetails()->genero().toVector(), (std::vector<std::string>{"Drama", "Misterio"}));
}

TEST_F(DatabaseTest, EpisodeReaderKeepsTheStoredSeenMark) {
    auto seen = Capitulo::initFromScrape("e1", 1, 1, "Uno", "", "", "", "0");
    seen->setVisto(true);
    write([&] { database->add(seen); });
    struct Case { const char* record; bool visto; };
    for (const auto& c : std::vector<Case>{{R"({"id": "e1", "visto": false})", true},
                                           {R"({"id": "e2", "visto": false})", false},
                                           {R"({"id": "e2", "visto": true})", true},
                                           {R"({"id": "e2"})", false}}) {
        EXPECT_EQ(Capitulo::initFromJSON(parse(c.record))->visto(), c.visto) << c.record;
    }
}

TEST_F(DatabaseTest, TitleReadBackKeepsTheDevicesStatusAndPage) {
    auto stored = Media::initFromScrape("m1", "Uno", "2000", "", "", "");
    stored->setStatus("Seen");
    stored->setCatalogPage(3);
    write([&] { database->add(stored); });

    auto read = Media::initFromJSON(parse(R"j({"id": "m1", "title": "Uno (API)", "status": "Pending", "catalogPage": 9})j"));
    EXPECT_EQ(read->status(), "Seen");
    EXPECT_EQ(read->catalogPage(), 3);
    write([&] { database->add(read); });
    EXPECT_EQ(stored->title(), "Uno (API)");
    EXPECT_EQ(stored->status(), "Seen");
    EXPECT_EQ(stored->catalogPage(), 3);
}
