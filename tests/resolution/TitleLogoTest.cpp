// The title's logo in the navigation bar: a series by its TheTVDB id, a film by its IMDb id;
// nothing when the artwork service has none.

#include "FakeFanart.h"
#include "FakePictures.h"
#include "MediaScreenFixture.h"

#include <QImage>

namespace {

std::string pngBytes() {
    QImage image(8, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return testkit::pngBytes(image);
}

}  // namespace

using TitleLogo = MediaScreenTest;

TEST_F(TitleLogo, SeriesLogoBecomesTheTitleView) {
    static testkit::FakeFanart fanart;
    videoHost->server().text("GET", "/logo.png", pngBytes(), "image/png");
    fanart.setShow("81189", {{"hdtvlogo", {{{"url", videoHost->url() + "/logo.png"}, {"lang", "en"}}}}});

    auto serie = storeSerie("t1");
    write([&] { serie->mediaDetails()->setThetvdb("81189"); });
    screen->finalMedia = serie;
    screen->viewWillAppear(false);
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->navigationItem().titleView() != nullptr; }));
    EXPECT_EQ(fanart.server.requestsTo("/v3/tv/81189").size(), 1u);

    // A film without details asks for a film logo with an empty id and keeps its text title.
    auto film = Media::initFromScrape("t2", "Peli", "", "", "", "");
    write([&] { database->add(film); });
    auto other = ui::Storyboard::named("ResolutionTests").instantiate<TestScreen>("screen");
    other->finalMedia = film;
    other->viewWillAppear(false);
    ASSERT_TRUE(testkit::waitUntil([&] { return !fanart.server.requestsTo("/v3/movies/").empty(); }));
    testkit::pumpFor(100ms);
    EXPECT_EQ(other->navigationItem().titleView(), nullptr);
}
