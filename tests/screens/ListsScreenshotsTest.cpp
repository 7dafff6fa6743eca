// A picture of the series lists with only some lists holding titles: the empty ones are left
// out and the others close up (phone profile). It goes to $TREVANTO_SCREENSHOTS_DIR when it is
// set (docs/screenshots), else to the test's data folder.

#include "ScreensTest.h"

#include "FakePictures.h"
#include "FakeServer.h"
#include "UiScopes.h"
#include "downloads/engine/Config.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controllers/Render.h"
#include "screens/MediaCollectionViewCell.h"
#include "screens/SeriesViewController.h"
#include "Screenshots.h"

#include <QImage>
#include <QPainter>

namespace {

// A poster: a plain colour with a lighter band where a title would be.
std::string posterPng(QColor colour) {
    // A 200×300 solid poster with a 160×40 band at x 20, y 200, drawn 50% lighter (lighter(150))
    // than the base colour.
    QImage image(200, 300, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(20, 200, 160, 40), colour.lighter(150));
    painter.end();
    return testkit::pngBytes(image);
}

class ListsScreenshots : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        // Clears any stored "user" entry so each run starts from the same saved defaults.
        UserDefaults::standard().remove("user");
        Config::shared().versionChecked = true;
        const char* colours[] = {"#7A4B3A", "#3A5A7A", "#4B7A3A", "#7A3A6A", "#6A6A3A", "#3A7A72"};
        // Serves six distinct posters at /p0.png to /p5.png from the fake image server.
        for (int i = 0; i < 6; ++i)
            images.text("GET", "/p" + std::to_string(i) + ".png", posterPng(QColor(colours[i])), "image/png");
    }

    // Stores one title per name with id "s-n" and poster p(n % 6), counting n up from firstPoster;
    // for example, firstPoster 3 with three names gives s-3, s-4 and s-5 with posters p3, p4 and
    // p5.
    std::vector<std::shared_ptr<Media>> titles(const std::vector<std::string>& names, int firstPoster) {
        std::vector<std::shared_ptr<Media>> list;
        int n = firstPoster;
        for (const auto& name : names) {
            list.push_back(storeTitle("s-" + std::to_string(n), name, "", true, 0,
                                      images.url() + "/p" + std::to_string(n % 6) + ".png"));
            ++n;
        }
        return list;
    }

    // Holds the phone profile for the fixture's whole lifetime, so layout uses phone sizes.
    testkit::DeviceProfileScope phone{ui::DeviceProfile::phone()};
    testkit::FakeServer images;
};

}  // namespace

TEST_F(ListsScreenshots, SeriesListsWithOnlyPendingAndSeen) {
    // Pending titles take posters p0 to p2 and seen titles take p3 to p5, so all six cells differ.
    MyMedia::shared().pendingSeries = titles({"El faro perdido", "La casa de Cádiz", "Crónicas de Lima"}, 0);
    MyMedia::shared().seenSeries = titles({"Marea salvaje", "Los días de Bilbao", "El pacto dorado"}, 3);
    // The account follows nothing and has no favourites.
    site->serveText("/series/(following|favorites)", "<html><body><div class='media-list'></div></body></html>");
    readFilledListsSinceSignIn();
    auto* screen = showInTab(ui::Storyboard::named("Main").instantiate<SeriesViewController>("SeriesList"), 0);
    const char* names[] = {"Series", "Pelis", "Catálogo", "Calendario", "Cuenta"};
    // Tab titles are set before refreshTitles so the bar in the picture shows these names.
    for (int i = 0; i < 5; ++i) tabBar->viewControllers()[i]->tabBarItem().title = names[i];
    tabBar->refreshTitles();
    // Waits until the following and favourites pages have each been requested exactly once.
    ASSERT_TRUE(testkit::waitUntil([&] {
        return site->requestsTo("/series/following").size() == 1 && site->requestsTo("/series/favorites").size() == 1;
    }));
    // Keeps polling while any of the first three cells in either grid is missing or still has no
    // image.
    ASSERT_TRUE(testkit::waitUntil([&] {
        for (ui::CollectionView* grid : {screen->pendientesCollectionView, screen->vistasCollectionView})
            for (int item = 0; item < 3; ++item) {
                auto* cell = dynamic_cast<MediaCollectionViewCell*>(grid->cellForItem({0, item}));
                if (!cell || cell->bgImage->image().isNull()) return false;
            }
        return true;
    }));
    testkit::pumpFor(500ms);
    EXPECT_TRUE(screen->siguiendoCollectionView->isHidden());
    EXPECT_TRUE(screen->favoritasCollectionview->isHidden());
    // Priority 999 on this constraint is what pulls the seen list up under the pending one.
    EXPECT_EQ(screen->vistasTopConstraintToPendientes.priority, 999.f);

    const std::string path = testkit::screenshotPath("lists-some.png");
    ASSERT_TRUE(ui::renderToImage(*window, 2).save(QString::fromStdString(path), "PNG"));
    EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
}
