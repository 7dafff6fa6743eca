// The download chain: a resolved stream goes to the download manager with its file name,
// address, folder and headers, once; the user is told only once the task is there.

#include "MediaScreenFixture.h"

#include "downloads/engine/Config.h"

#include <filesystem>
#include <fstream>

namespace {

std::string downloadsFolder(const std::string& name) {
    return (std::filesystem::path(std::getenv("TREVANTO_DATA_DIR")) / name / "My Downloads").string();
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

using DownloadStart = MediaScreenTest;

TEST_F(DownloadStart, ChainHandsNameAddressFolderAndHeadersToTheManager) {
    site->server().route("GET", "/ir-dead/.*", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "http://127.0.0.1:1/nothing");
    });
    auto serie = storeSerie("d1");
    // The first redirect fails, the second stream is not served, the third downloads.
    auto episode = storeEpisode("d1e", {makeLink("d1a", "openload", "RIP", "latino", "", "/ir-dead/a"),
                                        makeLink("d1b", "openload", "RIP", "latino", "", "/ir/deadb"),
                                        makeLink("d1c", "openload", "RIP", "latino", "", "/ir/d1c")});
    screen->finalMedia = serie;
    screen->actualChapter = episode;
    screen->myDownloadPath = downloadsFolder("d1");
    DownloadManager& manager = Config::shared().downloadManager();
    const std::size_t before = manager.downloadingArray().size();

    screen->oneClickDownload("LATINO");
    ASSERT_TRUE(waitForEnd());
    testkit::pumpFor(50ms);

    EXPECT_TRUE(handOff->played.empty());
    EXPECT_EQ(resolvedPages("openload"), (std::vector<std::string>{videoHost->page("deadb"), videoHost->page("d1c")}));
    ASSERT_EQ(alertTexts(), std::vector<std::string>{"Descarga iniciada correctamente: \u00a1La descarga se ha iniciado correctamente!"});
    auto alert = ui::AlertView::visibleAlerts().front();
    EXPECT_EQ(alert->style(), ui::AlertViewStyle::success);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Ver descargas", "Ok"}));
    EXPECT_EQ(overlayParts(), 0);

    // The task: "Serie T2E10.mp4" from the stream that needs its header, into the screen's folder.
    const std::string file = screen->myDownloadPath + "/Serie T2E10.mp4";
    ASSERT_TRUE(testkit::waitUntil([&] { return std::filesystem::exists(file); }, 20s));
    EXPECT_EQ(fileText(file), testkit::FakeVideoHost::videoBytes());
    auto requests = videoHost->server().requestsTo("/protected/d1c.mp4");
    ASSERT_GE(requests.size(), 2u);  // the probe, then the download
    EXPECT_EQ(requests.back().header("X-Stream-Key"), testkit::FakeVideoHost::streamKey);
    ASSERT_TRUE(testkit::waitUntil([&] { return manager.downloadingArray().size() == before; }));

    EXPECT_TRUE(alert->pressButton("Ver descargas"));
    EXPECT_EQ(segues(), std::vector<std::string>{"Descargas"});
}

TEST_F(DownloadStart, SameFileNameIsNotAddedTwice) {
    // A download of the same name that is still running (its host holds the answer back).
    testkit::Gate held;
    held.close();
    videoHost->server().route("GET", "/held.mp4", [&held](const httplib::Request&, httplib::Response& res) {
        held.wait();
        res.set_content(testkit::FakeVideoHost::videoBytes(), "video/mp4");
    });
    DownloadManager& manager = Config::shared().downloadManager();
    const std::string folder = downloadsFolder("d2");
    manager.addDownloadTask("Peli d2.mp4", videoHost->url() + "/held.mp4", folder);
    const std::size_t listed = manager.downloadingArray().size();

    screen->finalMedia = storeFilm("d2", {makeLink("d2a", "openload", "RIP", "latino", "", "/ir/d2a")});
    screen->myDownloadPath = folder;
    screen->oneClickDownload("LATINO");
    ASSERT_TRUE(waitForEnd());
    testkit::pumpFor(50ms);
    EXPECT_EQ(alertTexts(), std::vector<std::string>{"Error: Este archivo ya est\u00e1 en tus descargas"});
    EXPECT_EQ(manager.downloadingArray().size(), listed);
    EXPECT_EQ(overlayParts(), 0);

    held.open();
    ASSERT_TRUE(testkit::waitUntil([&] { return manager.downloadingArray().size() == listed - 1; }, 20s));
    for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();

    // Once it has finished and left the list, the same file is downloaded again.
    screen->oneClickDownload("LATINO");
    ASSERT_TRUE(waitForEnd());
    testkit::pumpFor(50ms);
    ASSERT_EQ(alertTexts().size(), 1u);
    EXPECT_EQ(alertTexts()[0].rfind("Descarga iniciada correctamente", 0), 0u);
    ASSERT_TRUE(testkit::waitUntil([&] { return manager.downloadingArray().size() == listed - 1; }, 20s));
}

TEST_F(DownloadStart, FileNames) {
    auto film = storeFilm("n1", {});
    auto serie = storeSerie("n2");
    auto bare = Media::initFromScrape("n3", "Sin detalles", "", "", "", "");
    write([&] { database->add(bare); });
    auto episode = storeEpisode("n2e", {});
    struct Case {
        std::shared_ptr<Media> title;
        std::shared_ptr<Capitulo> episode;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {film, nullptr, "Peli n1.mp4"},
        {serie, episode, "Serie T2E10.mp4"},
        {bare, episode, "Sin detalles.mp4"},  // no details: named as a film
        {serie, nullptr, std::nullopt},       // a series needs its episode
        {nullptr, nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        screen->finalMedia = c.title;
        screen->actualChapter = c.episode;
        EXPECT_EQ(screen->downloadFileName(), c.name);
    }
}
