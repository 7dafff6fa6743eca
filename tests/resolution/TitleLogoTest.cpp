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

// One artwork service for the whole program: it points the setting at itself once.
testkit::FakeFanart& fanart() {
    static testkit::FakeFanart service;
    return service;
}

}  // namespace

using TitleLogo = MediaScreenTest;

TEST_F(TitleLogo, SeriesLogoBecomesTheTitleView) {
    auto& fanart = ::fanart();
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

// No logo to show (the service knows none, or its picture does not load): the bar names the
// title in capitals, as the logos write it, and keeps no picture.
TEST_F(TitleLogo, WithoutALogoTheBarNamesTheTitleInCapitals) {
    fanart().setShow("90001", {{"hdtvlogo", {{{"url", videoHost->url() + "/no-such-logo.png"}, {"lang", "en"}}}}});
    struct Case {
        const char* what;
        std::string title;
        bool serie;  // a series whose logo address does not load; else a film the service does not know
        std::string shown;
    };
    const Case cases[] = {
        {"no logo known", "La casa de papel", false, "LA CASA DE PAPEL"},
        {"the logo does not load", "\u00c9lite: a\u00f1o uno", true, "\u00c9LITE: A\u00d1O UNO"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = std::string("u").append(std::to_string(++n));
        auto title = c.serie ? storeSerie(id) : storeFilm(id, {});
        write([&] {
            title->setTitle(c.title);
            if (c.serie) title->mediaDetails()->setThetvdb("90001");
        });
        auto other = ui::Storyboard::named("ResolutionTests").instantiate<TestScreen>("screen");
        other->finalMedia = title;
        other->viewWillAppear(false);
        EXPECT_EQ(other->navigationItem().title(), c.shown);
        if (c.serie) {
            ASSERT_TRUE(testkit::waitUntil([&] { return !videoHost->server().requestsTo("/no-such-logo.png").empty(); }));
        } else {
            ASSERT_TRUE(testkit::waitUntil([&] { return !fanart().server.requestsTo("/v3/movies/").empty(); }));
        }
        testkit::pumpFor(100ms);
        EXPECT_EQ(other->navigationItem().titleView(), nullptr);
        EXPECT_EQ(other->navigationItem().title(), c.shown);
    }
}
