// The links screen: its rows come from the film's or the current episode's stored links, and
// a tapped row is resolved and played.

#include "LinksFixture.h"
#include "SessionLapses.h"

#include "playback/LinkRowImages.h"
#include "site/StoreChanges.h"
#include "support/EmptyListNote.h"

#include <filesystem>

using LinksScreen = LinksScreenTest;

TEST_F(LinksScreen, FilmRowsAreItsDetailsLinksInStoredOrder) {
    storeFilm("f1", {makeLink("f1a", "openload", "HDRip", "latino", "spanish"),
                     makeLink("f1b", "powvideo", "DVDRip", "english"), makeLink("f1c", "Uptobox", "HD-1080", "Spanish")});
    links->finalMedia = database->object<Media>("f1");
    ui::TableView& rows = table();
    EXPECT_EQ(links->title(), "ENLACES DISPONIBLES");
    ASSERT_EQ(rows.numberOfRowsInSection(0), 3);
    const std::vector<std::string> qualities{"Video\nHDRip", "Video\nDVDRip", "Video\nHD-1080"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(row(i)) << i;
        EXPECT_EQ(row(i)->calidadVideo->text(), qualities[static_cast<std::size_t>(i)]);
        EXPECT_EQ(row(i)->calidadAudio->text(), "Audio\nBuena");
    }
    EXPECT_EQ(row(0)->languageOutlet->image(), linkrow::bundledImage("latino"));
    EXPECT_EQ(row(0)->subtitleOutletImage->image(), linkrow::bundledImage("cast_sub"));
    EXPECT_EQ(row(1)->sourceImage->image(), linkrow::bundledImage("powvideo-1"));
    EXPECT_TRUE(row(1)->subtitleOutletImage->image().isNull());
    EXPECT_TRUE(row(2)->sourceImage->image().isNull());
}

TEST_F(LinksScreen, SeriesRowsAreTheCurrentEpisodesLinksWhateverTheScreensEpisode) {
    auto serie = storeSerie("s1");
    auto current = storeEpisode("s1e1", {makeLink("s1a", "openload", "HD", "spanish"), makeLink("s1b", "vidoza", "SD", "english")});
    auto other = storeEpisode("s1e2", {makeLink("s1c", "powvideo", "4K", "latino")});
    MyMedia::shared().capituloActual = current;
    links->finalMedia = serie;
    links->actualChapter = other;
    ASSERT_EQ(table().numberOfRowsInSection(0), 2);
    EXPECT_EQ(row(1)->calidadVideo->text(), "Video\nSD");
}

TEST_F(LinksScreen, NoRowsWithoutDetailsOrWithoutCurrentEpisode) {
    auto bare = Media::initFromScrape("n1", "Sin detalles", "2019", "", "7", site->url() + "/peli/n1");
    write([&] { database->add(bare); });
    links->finalMedia = database->object<Media>("n1");
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);

    auto other = board().instantiate<Enlaces>("links");
    other->finalMedia = storeSerie("n2");
    MyMedia::shared().capituloActual = nullptr;
    other->view()->setFrame(ui::Rect(0, 0, 375, 667));
    EXPECT_EQ(other->table->numberOfRowsInSection(0), 0);
}

// A links screen without rows says so, for an episode or a film, and the note goes once the
// links page brings links while the screen is open.
TEST_F(LinksScreen, AnEmptyLinksScreenSaysSoUntilLinksCome) {
    auto serie = storeSerie("e1");
    auto episode = storeEpisode("e1e1", {});
    MyMedia::shared().capituloActual = episode;
    links->finalMedia = serie;
    EXPECT_EQ(table().numberOfRowsInSection(0), 0);
    links->viewWillAppear(false);
    EXPECT_EQ(emptyListNote(*links->table), "No hay enlaces para este cap\u00edtulo");

    storeFilm("e2", {});
    auto film = board().instantiate<Enlaces>("links");
    film->finalMedia = database->object<Media>("e2");
    film->view()->setFrame(ui::Rect(0, 0, 375, 667));
    film->viewWillAppear(false);
    EXPECT_EQ(emptyListNote(*film->table), "No hay enlaces para esta pel\u00edcula");

    // The episode's links page lands while the screen is open: rows, and no note.
    write([&] {
        std::vector<std::shared_ptr<Enlace>> added{makeLink("e1a", "openload", "HD", "spanish")};
        database->add(added[0]);
        episode->enlaces().append(added);
    });
    site::postLinksStored("e1e1");
    ASSERT_TRUE(testkit::waitUntil([&] { return emptyListNote(*links->table).empty(); }));
    EXPECT_EQ(links->enlaceCount(), 1u);
}

TEST_F(LinksScreen, DownloadFolderIsMadeOnFirstLoadAndKeptAfter) {
    const auto folder = std::filesystem::path(std::getenv("TREVANTO_DATA_DIR")) / "links-folder" / "My Downloads";
    std::filesystem::remove_all(folder.parent_path());
    links->myDownloadPath = folder.string();
    storeFilm("d1", {});
    links->finalMedia = database->object<Media>("d1");
    table();
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    const auto marker = folder / "kept.mp4";
    { std::ofstream(marker) << "x"; }
    auto again = board().instantiate<Enlaces>("links");
    again->myDownloadPath = folder.string();
    again->finalMedia = links->finalMedia;
    again->view();
    EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(LinksScreen, TappedRowWithRedirectPathPlaysWithoutItsLinkPage) {
    auto link = makeLink("p1", "openload", "HD", "latino");
    storeFilm("p1", {link});
    links->finalMedia = database->object<Media>("p1");
    table().touchRow(ui::IndexPath{0, 0});
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(handOff->played.size(), 1u);
    EXPECT_EQ(handOff->played[0].url, videoHost->protectedStream("p1"));
    EXPECT_EQ(handOff->played[0].screen, links.get());
    EXPECT_EQ(links->enlaceActual->href(), link->href());
    EXPECT_TRUE(site->requestsTo("/aportes/ver/p1").empty());
    EXPECT_EQ(link->hostLink(), videoHost->page("p1"));
    ASSERT_TRUE(testkit::waitUntil([&] { return linkOverlayParts() == 0; }));
}

// Back from the player, the row played is not left selected (light grey behind white text).
TEST_F(LinksScreen, ThePlayedRowIsNoLongerSelectedWhenTheScreenAppearsAgain) {
    storeFilm("p3", {makeLink("p3", "openload", "HD", "latino")});
    links->finalMedia = database->object<Media>("p3");
    table().touchRow(ui::IndexPath{0, 0});
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(handOff->played.size(), 1u);
    EXPECT_EQ(table().indexPathForSelectedRow(), (ui::IndexPath{0, 0}));
    // The player closes: the screen appears again, as its container makes it.
    links->beginAppearanceTransition(true, false);
    links->endAppearanceTransition();
    EXPECT_EQ(table().indexPathForSelectedRow(), std::nullopt);
    ASSERT_NE(row(0), nullptr);
    EXPECT_FALSE(row(0)->isSelected());
}

TEST_F(LinksScreen, TappedRowWithoutRedirectPathReadsItsLinkPageFirst) {
    // link.html names "/ir/a1b2c3d4".
    auto link = makeLink("9001", "openload", "HD", "latino", "", "");
    storeFilm("p2", {link});
    links->finalMedia = database->object<Media>("p2");
    table().touchRow(ui::IndexPath{0, 0});
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(site->requestsTo("/aportes/ver/9001").size(), 1u);
    EXPECT_EQ(link->finalLink(), "/ir/a1b2c3d4");
    ASSERT_EQ(handOff->played.size(), 1u);
    EXPECT_EQ(handOff->played[0].url, videoHost->protectedStream("a1b2c3d4"));
}

// A link page that shows no redirect path ends with the common error alert; one the site
// fails to give says what happened, with "Reintentar"; the login form in its place is a lapsed
// session, reported (its notice and the login say it) rather than shown as an error.
TEST_F(LinksScreen, TappedRowWhoseLinkPageFailsOrNamesNoRedirectEndsWithTheAlert) {
    site->serveText("/aportes/ver/sin-boton", "<html><body><div class='link-info'>Nada</div></body></html>");
    site->servePage("/aportes/ver/caida", "error-page.html", 500);
    site->servePage("/aportes/ver/sesion", "login.html");
    testkit::SessionLapses lapses;
    for (const char* code : {"sin-boton", "caida", "sesion"}) {
        SCOPED_TRACE(code);
        site->server().clearRequests();
        auto link = makeLink(code, "openload", "HD", "latino", "", "");
        storeFilm(std::string("p-") + code, {link});
        links->finalMedia = database->object<Media>(std::string("p-") + code);
        table().touchRow(ui::IndexPath{0, 0});
        // A lapse ends the request with its report, no alert.
        const bool lapse = std::string(code) == "sesion";
        ASSERT_TRUE(lapse ? testkit::waitUntil([&] { return lapses.count() == 1; }) : waitForLinksEnd());
        if (std::string(code) == "caida") {
            ASSERT_NE(linksFailureAlert(), nullptr);
            EXPECT_EQ(linksFailureAlert()->message(), "La web no responde ahora (error 500).");
            EXPECT_TRUE(alertTexts().empty());
            linksFailureAlert()->pressAction("Cancelar");
        } else if (lapse) {
            EXPECT_EQ(lapses.count(), 1);
            EXPECT_EQ(linksFailureAlert(), nullptr);
            EXPECT_TRUE(alertTexts().empty());
        } else {
            EXPECT_EQ(alertTexts(), std::vector<std::string>{defaultError()});
            EXPECT_EQ(lapses.count(), 0);
        }
        EXPECT_TRUE(handOff->played.empty());
        EXPECT_EQ(link->finalLink(), "");
        // Never a redirect from the site's home page.
        EXPECT_TRUE(site->requestsTo("/").empty());
        EXPECT_TRUE(testkit::waitUntil([&] { return linkOverlayParts() == 0; }));
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        testkit::pumpFor(30ms);
    }
}
