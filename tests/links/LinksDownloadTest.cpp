// The links screen's download action: the row's link resolved into its stream and handed to
// the download manager under the title's name; the user is told once the download is listed,
// and every failure ends with the common error alert.

#include "LinksFixture.h"
#include "SessionLapses.h"

#include "downloads/engine/Config.h"
#include "platform/ui/core/Image.h"

namespace {

// Gives each case name its own download folder under the directory named by TREVANTO_DATA_DIR, so
// files from different tests never share a path.
std::string folderFor(const std::string& name) {
    return (std::filesystem::path(std::getenv("TREVANTO_DATA_DIR")) / ("links-" + name) / "My Downloads").string();
}

std::string fileText(const std::string& path) {
    // The file is read in binary mode so its bytes can be compared exactly with the served video;
    // a file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The success alert's text, in the form alertTexts() reports it.
const std::string kStarted = "Descarga iniciada correctamente: \u00a1La descarga se ha iniciado correctamente!";

}  // namespace

class LinksDownload : public LinksScreenTest {
protected:
    // Runs row `row`'s trailing "Download" action in section 0 and returns whether the table
    // performed it.
    bool swipeDownload(int row) { return table().performSwipeAction(ui::IndexPath{0, row}, "Download"); }
    // The manager is shared across tests, so tests compare list sizes against a count read
    // beforehand rather than expecting an empty list.
    DownloadManager& manager() { return Config::shared().downloadManager(); }
};

// Each row offers exactly one trailing action, drawn green with the bundled download image.
TEST_F(LinksDownload, RowsOfferOneGreenDownloadAction) {
    storeFilm("a1", {makeLink("a1", "openload", "HD", "latino")});
    links->finalMedia = database->object<Media>("a1");
    ui::TableView& rows = table();
    EXPECT_EQ(rows.swipeActionTitles(ui::IndexPath{0, 0}), std::vector<std::string>{"Download"});
    auto configuration = links->trailingSwipeActionsConfigurationForRowAt(rows, ui::IndexPath{0, 0});
    ASSERT_TRUE(configuration);
    ASSERT_EQ(configuration->actions.size(), 1u);
    EXPECT_EQ(configuration->actions[0].backgroundColor, QColor(0, 0xCC, 0));
    EXPECT_EQ(configuration->actions[0].image, ui::imageNamed("downloadButton"));
    EXPECT_FALSE(configuration->actions[0].image.isNull());
    // The older row action, for a table that asks for it.
    auto rowActions = links->editActionsForRowAt(rows, ui::IndexPath{0, 0});
    // The older edit-action API also gives a single action, titled with an arrow glyph and using
    // the same green.
    ASSERT_EQ(rowActions.size(), 1u);
    EXPECT_EQ(rowActions[0].title, "\u2b07");
    EXPECT_EQ(rowActions[0].backgroundColor, QColor(0, 0xCC, 0));
}

TEST_F(LinksDownload, FilmLinkIsRedirectedStoredReportedAndDownloadedWithItsHeaders) {
    auto link = makeLink("f1", "openload", "HD", "latino");
    storeFilm("f1", {link});
    links->finalMedia = database->object<Media>("f1");
    links->myDownloadPath = folderFor("f1");
    ASSERT_TRUE(swipeDownload(0));
    EXPECT_TRUE(alertTexts().empty());  // nothing is confirmed before the download is listed
    // The wait ends when the request ends; the short pump then lets the queued success alert
    // appear.
    ASSERT_TRUE(waitForEnd());
    testkit::pumpFor(50ms);

    ASSERT_EQ(alertTexts(), std::vector<std::string>{kStarted});
    auto alert = ui::AlertView::visibleAlerts().front();
    EXPECT_EQ(alert->style(), ui::AlertViewStyle::success);
    // "Ver descargas" leads to the downloads screen, and "Ok" just closes the alert.
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Ver descargas", "Ok"}));
    EXPECT_EQ(linkOverlayParts(), 0);
    // A download never hands the stream to the player.
    EXPECT_TRUE(handOff->played.empty());
    // Resolving records the row's link as the current one and the protected stream as the current
    // URL, and it stores the host page the redirect led to on the link.
    EXPECT_EQ(links->enlaceActual->href(), link->href());
    EXPECT_EQ(links->actualURL, videoHost->protectedStream("f1"));
    EXPECT_EQ(link->hostLink(), videoHost->page("f1"));
    // The host page is posted to the media API once; this happens asynchronously, so the test
    // waits for it.
    ASSERT_TRUE(testkit::waitUntil([&] { return api->postedLinks().size() == 1; }));
    EXPECT_EQ(api->postedLinks()[0]["hostLink"], videoHost->page("f1"));

    // The stream only answers with its header: the whole file proves the header went along.
    const std::string file = links->myDownloadPath + "/Peli f1.mp4";
    // The file name is the film's title plus ".mp4". The download itself can take time, hence the
    // 20-second limit.
    ASSERT_TRUE(testkit::waitUntil([&] { return std::filesystem::exists(file); }, 20s));
    EXPECT_EQ(fileText(file), testkit::FakeVideoHost::videoBytes());

    // Pressing the button runs the "Descargas" segue that the fixture records.
    EXPECT_TRUE(alert->pressButton("Ver descargas"));
    EXPECT_EQ(segues(), std::vector<std::string>{"Descargas"});
}

// Because the link already has its host page, the redirect request and the API post are skipped.
// The file is named after the episode that was current when the action ran.
TEST_F(LinksDownload, EpisodeIsNamedAtTheActionAndAStoredHostPageSkipsTheRedirect) {
    auto serie = storeSerie("e1");
    auto link = makeLink("e1a", "openload", "HD", "latino");
    link->setHostLink(videoHost->page("e1a"));
    auto episode = storeEpisode("e1-2-10", {link});
    auto later = storeEpisode("e1-3-4", {});
    // The later episode gets season 3, episode 4, so naming it by mistake would give a different
    // file than "T2E10".
    write([&] {
        later->setTemporada(3);
        later->setCapitulo(4);
    });
    // The current episode supplies the rows, even though the screen's media is the series.
    MyMedia::shared().capituloActual = episode;
    links->finalMedia = serie;
    links->myDownloadPath = folderFor("e1");
    ASSERT_TRUE(swipeDownload(0));
    // Another episode becomes current while the link resolves.
    MyMedia::shared().capituloActual = later;
    ASSERT_TRUE(waitForEnd());
    testkit::pumpFor(50ms);

    ASSERT_EQ(alertTexts(), std::vector<std::string>{kStarted});
    const std::string file = links->myDownloadPath + "/Serie T2E10.mp4";
    ASSERT_TRUE(testkit::waitUntil([&] { return std::filesystem::exists(file); }, 20s));
    // With the stored host page there is no redirect request and no post, and no current link is
    // set.
    EXPECT_TRUE(site->requestsTo("/ir/e1a").empty());
    EXPECT_TRUE(api->postedLinks().empty());
    EXPECT_FALSE(links->enlaceActual);

    EXPECT_TRUE(ui::AlertView::visibleAlerts().front()->pressButton("Ver descargas"));
    EXPECT_TRUE(segues().empty());  // an episode's goes through the main queue
    // The segue only arrives after the main queue has run.
    ASSERT_TRUE(testkit::waitUntil([&] { return segues() == std::vector<std::string>{"Descargas"}; }));
}

TEST_F(LinksDownload, FailuresEndWithAnAlertAndNoDownload) {
    site->serveText("/aportes/ver/sin-boton", "<html><body><p>Nada</p></body></html>");
    site->servePage("/aportes/ver/caida", "error-page.html", 500);
    site->servePage("/aportes/ver/sesion", "login.html");
    testkit::SessionLapses lapses;
    // A redirect to port 1 on loopback, so following it gets no response.
    site->server().route("GET", "/ir-dead/.*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "http://127.0.0.1:1/nothing");
    });
    struct Case {
        const char* name;
        const char* code;
        std::optional<std::string> finalLink;
    };
    // nullopt leaves makeLink's default redirect path in place; an empty string means there is no
    // redirect path, so the link page is read first; "/ir-dead/x4" redirects into the dead route.
    const Case cases[] = {
        {"descriptor fails", "badx1", std::nullopt},
        {"link page names no redirect", "sin-boton", std::string()},
        {"link page fails", "caida", std::string()},
        {"link page is the login form", "sesion", std::string()},
        {"redirect without response", "x4", std::string("/ir-dead/x4")},
    };
    // Read once before the loop: no case may add to the manager's list.
    const std::size_t listed = manager().downloadingArray().size();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are cleared for each case, so the home-page check below only sees this case's
        // traffic.
        site->server().clearRequests();
        // Each case gets its own film id and folder.
        const std::string id = "fail" + std::to_string(++n);
        storeFilm(id, {makeLink(c.code, "openload", "HD", "latino", "", c.finalLink)});
        links->finalMedia = database->object<Media>(id);
        links->myDownloadPath = folderFor(id);
        ASSERT_TRUE(swipeDownload(0));
        // A lapse ends the request with its report, no alert.
        const bool lapse = std::string(c.code) == "sesion";
        // A lapse shows no alert, so the wait watches the lapse counter instead.
        ASSERT_TRUE(lapse ? testkit::waitUntil([&] { return lapses.count() == 1; }) : waitForLinksEnd());
        testkit::pumpFor(50ms);
        if (std::string(c.code) == "caida") {
            // The site's own failure is said as it happened, with "Reintentar".
            ASSERT_NE(linksFailureAlert(), nullptr);
            EXPECT_EQ(linksFailureAlert()->message(), "La web no responde ahora (error 500).");
            EXPECT_TRUE(alertTexts().empty());
            // Cancelling dismisses the presented alert, so the next case starts with nothing
            // presented.
            linksFailureAlert()->pressAction("Cancelar");
        } else if (lapse) {
            // A lapsed session is reported, once; its notice and the login say it.
            EXPECT_EQ(lapses.count(), 1);
            EXPECT_EQ(linksFailureAlert(), nullptr);
            EXPECT_TRUE(alertTexts().empty());
        } else {
            EXPECT_EQ(alertTexts(), std::vector<std::string>{defaultError()});
        }
        EXPECT_EQ(manager().downloadingArray().size(), listed);
        EXPECT_TRUE(site->requestsTo("/").empty());
        EXPECT_EQ(linkOverlayParts(), 0);
        // Hiding every alert and pumping the loop makes the next case's alertTexts() start empty.
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        testkit::pumpFor(30ms);
    }
}

TEST_F(LinksDownload, AFileNameTheManagerListsIsNotDownloadedTwice) {
    // The closed gate blocks the held route, so the download listed below stays in the manager's
    // list while the screen tries to add the same name.
    testkit::Gate held;
    held.close();
    videoHost->server().route("GET", "/held.mp4", [&held](const httplib::Request&, httplib::Response& res) {
        held.wait();
        res.set_content(testkit::FakeVideoHost::videoBytes(), "video/mp4");
    });
    const std::string folder = folderFor("dup");
    manager().addDownloadTask("Peli dup.mp4", videoHost->url() + "/held.mp4", folder);
    const std::size_t listed = manager().downloadingArray().size();

    // Any link of the film gives the same file name.
    storeFilm("dup", {makeLink("dupa", "openload", "HD", "latino"), makeLink("dupb", "powvideo", "SD", "english")});
    links->finalMedia = database->object<Media>("dup");
    links->myDownloadPath = folder;
    // Row 1 is the powvideo link, yet it still yields the name "Peli dup.mp4".
    ASSERT_TRUE(swipeDownload(1));
    ASSERT_TRUE(waitForEnd());
    testkit::pumpFor(50ms);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error: Este archivo ya est\u00e1 en tus descargas"});
    EXPECT_EQ(manager().downloadingArray().size(), listed);
    EXPECT_EQ(linkOverlayParts(), 0);

    // Opening the gate lets the held download finish; the test waits until it leaves the list, so
    // it does not carry over into later tests.
    held.open();
    ASSERT_TRUE(testkit::waitUntil([&] { return manager().downloadingArray().size() == listed - 1; }, 20s));
}

// The user leaves the wait of a download while the site holds the row's link page: when the
// page comes, nothing is resolved, listed or said. Waited for, the same download starts.
TEST_F(LinksDownload, ALeftDownloadStartsNothing) {
    for (const bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "left" : "waited for");
        const std::string id = leave ? "left" : "kept";
        // The service is reset on each pass, so steps("openload") only records this pass.
        service->reset();
        resolveHost("openload");
        // No redirect path: the link page is read first.
        storeFilm(id, {makeLink(id, "openload", "HD", "latino", "", std::string())});
        links->finalMedia = database->object<Media>(id);
        links->myDownloadPath = folderFor(id);
        const std::size_t listed = manager().downloadingArray().size();

        // Closing the pages holds the link-page answer until they are opened again.
        site->pages().close();
        ASSERT_TRUE(swipeDownload(0));
        // Waits until the link page has been requested and the loading overlay is showing.
        ASSERT_TRUE(testkit::waitUntil(
            [&] { return !site->requestsTo("/aportes/ver/" + id).empty() && linkOverlayParts() > 0; }));
        if (leave) {
            EXPECT_TRUE(ui::leaveWaitsIn(*links->view()));
        }
        site->pages().open();

        if (leave) {
            // The held page has been answered; what would follow it has had its time.
            ASSERT_TRUE(testkit::waitUntil([&] { return site->server().answering() == 0; }));
            testkit::pumpFor(600ms);
            EXPECT_TRUE(alertTexts().empty());
            // No resolution step ever ran for the host after the user left.
            EXPECT_TRUE(service->steps("openload").empty());
            EXPECT_EQ(manager().downloadingArray().size(), listed);
        } else {
            ASSERT_TRUE(waitForEnd());
            testkit::pumpFor(50ms);
            EXPECT_EQ(alertTexts(), std::vector<std::string>{kStarted});
            EXPECT_FALSE(service->steps("openload").empty());
        }
        EXPECT_EQ(linkOverlayParts(), 0);
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        testkit::pumpFor(30ms);
    }
}
