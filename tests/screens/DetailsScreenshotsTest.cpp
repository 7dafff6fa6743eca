// Pictures of the details screen of a film and of a series, and of its status and language
// sheets (phone profile). They go to $TREVANTO_SCREENSHOTS_DIR when it is set
// (docs/screenshots), else to the test's data folder.

#include "DatabaseTest.h"
#include "EventLoop.h"
#include "FakePictures.h"
#include "FakeServer.h"
#include "Screenshots.h"
#include "UiScopes.h"

#include "model/Artistas.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Render.h"
#include "platform/ui/controllers/Window.h"
#include "screens/DetailsViewController.h"
#include "site/SeasonsPage.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>


using namespace std::chrono_literals;

namespace {

// A wide still: a dusk sky over a dark horizon.
std::string coverPng() {
    // The still is painted in layers: a three-stop vertical gradient fills all 750x420 pixels,
    // then a disc centred at (540, 250) with radius 46 spans rows 204 to 296, then a dark band
    // covers rows 300 to 420, so the disc ends just above the band.
    QImage image(750, 420, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 420);
    sky.setColorAt(0, QColor("#2B2F4A"));
    sky.setColorAt(0.6, QColor("#F96805"));
    sky.setColorAt(1, QColor("#3A1E0C"));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor("#FFD8A0"));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(540, 250), 46, 46);
    painter.setBrush(QColor("#141414"));
    painter.drawRect(0, 300, 750, 120);
    // Painting ends before the image is handed to pngBytes, so every stroke is on the image when
    // it is encoded.
    painter.end();
    return testkit::pngBytes(image);
}

// A head-and-shoulders silhouette on a plain ground.
std::string portraitPng(QColor ground) {
    // Both ellipses use the ground colour darkened by 170. The head is centred at (100, 80). The
    // body is centred at (100, 200), on the bottom edge, so only its upper half shows and reads as
    // shoulders.
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground.darker(170));
    painter.drawEllipse(QPointF(100, 80), 38, 42);
    painter.drawEllipse(QPointF(100, 200), 80, 62);
    painter.end();
    return testkit::pngBytes(image);
}

// Each test gets its own phone profile scope, fake image server and 375x667 window as members, so
// nothing of a screen carries into the next test.
class DetailsScreenshots : public DatabaseTest {
protected:
    // The fake server answers the cover and the three portraits under fixed paths; store() builds
    // their addresses from images.url(), so the screen loads them from this server.
    void SetUp() override {
        setenv("TREVANTO_TMDB_API_URL", "http://127.0.0.1:9", 1);
        setenv("TREVANTO_FANART_API_URL", "http://127.0.0.1:9", 1);
        DatabaseTest::SetUp();
        UserDefaults::standard().set("user", "ana@example.com");
        images.text("GET", "/cover.png", coverPng(), "image/png");
        images.text("GET", "/a1.png", portraitPng(QColor("#8C6A5A")), "image/png");
        images.text("GET", "/a2.png", portraitPng(QColor("#5A6E8C")), "image/png");
        images.text("GET", "/a3.png", portraitPng(QColor("#6A8C5A")), "image/png");
    }
    void TearDown() override { UserDefaults::standard().remove("user"); }

    // One stored title: ids "s1" or "f1", with its details, two genres and three cast members.
    // Every database change and the title-to-details link happen inside the single write below.
    std::shared_ptr<Media> store(bool serie) {
        auto title = Media::initFromScrape(serie ? "s1" : "f1",
                                           serie ? "Los misterios del faro" : "La \u00faltima estaci\u00f3n", "2019",
                                           "", serie ? "8.4" : "7.5", "");
        auto details = MediaDetails::initFromScrape(
            serie ? "En un pueblo de la costa, una farera descubre que la luz del faro guarda un mensaje que "
                    "nadie ha sabido leer en cien a\u00f1os. Cada temporada abre una nueva pista."
                  : "Una maquinista jubilada vuelve a la estaci\u00f3n donde empez\u00f3 todo para resolver un "
                    "misterio que lleva cuarenta a\u00f1os esperando. Un viaje por la memoria de un pueblo y de sus "
                    "trenes, entre cartas perdidas, v\u00edas muertas y un reloj que nunca se par\u00f3.",
            images.url() + "/cover.png", "14/03/2019", serie ? "45 min" : "112 min", "tt1234567", "81189", "603",
            serie, "");
        // The details take the title's own id, so both records share one identifier.
        details->setId(title->id());
        std::vector<std::shared_ptr<Artistas>> cast{
            Artistas::initFromScrape("Luc\u00eda Prado", images.url() + "/a1.png", "Como Elena Vidal", "/a/1"),
            Artistas::initFromScrape("Mart\u00edn Sanz", images.url() + "/a2.png", "Como Tom\u00e1s", "/a/2"),
            Artistas::initFromScrape("Carmen Ruiz", images.url() + "/a3.png", "Director", "/a/3"),
        };
        // Title, details and each cast member are added first, and only then appended to the genre
        // and cast lists and linked, all within the same write.
        write([&] {
            database->add(title);
            database->add(details);
            for (const auto& a : cast) database->add(a);
            details->genero().append(std::vector<std::string>{"Drama", "Misterio"});
            details->artistas().append(cast);
            title->setMediaDetails(details);
        });
        return title;
    }

    // Shows the title's details screen in a navigation controller, as the app does, and waits
    // for its pictures and its continue-watching button.
    DetailsViewController* show(bool serie) {
        // The screen's ownership moves into the navigation controller set as the window's root;
        // shown stays valid while the window holds that root.
        auto screen = std::make_unique<DetailsViewController>();
        screen->finalMedia = store(serie);
        auto* shown = screen.get();
        window.setRootViewController(std::make_unique<ui::NavigationController>(std::move(screen)));
        window.makeKeyAndVisible();
        // Only the series gets a current season and episode ("2x5" for "s1"). The wait two steps
        // below expects the continue-watching button to be visible exactly when the title is a
        // series, and allows it 3 s.
        if (serie) site::recordCurrentSeasonEpisode("s1", std::string("2x5"));
        EXPECT_TRUE(testkit::waitUntil([&] { return !shown->bigImage->image().isNull(); }));
        EXPECT_TRUE(testkit::waitUntil([&] { return serie == !shown->SeguirViendoButton->isHidden(); }, 3s));
        EXPECT_TRUE(testkit::waitUntil([&] {
            // The cast strip's cell at {0, 2} must exist and have its picture, so the shot does
            // not show an empty cast cell.
            auto* cell = dynamic_cast<ArtistaCell*>(shown->castStrip->cellForItem({0, 2}));
            return cell && !cell->bgImage->image().isNull();
        }));
        // An extra 300 ms on the event loop after the waits lets pending work run before the
        // picture is taken.
        testkit::pumpFor(300ms);
        return shown;
    }

    // The window is rendered with factor 2 and saved as PNG. The file is then read back, so a file
    // that cannot be decoded fails the test.
    void shoot(const std::string& name) {
        const std::string path = testkit::screenshotPath(name);
        ASSERT_TRUE(ui::renderToImage(window, 2).save(QString::fromStdString(path), "PNG"));
        EXPECT_FALSE(QImage(QString::fromStdString(path)).isNull());
    }

    // The sheet counts as shown only once an AlertController is presented and its presentation has
    // finished. The 300 ms that follow give the loop more time before the shot.
    static void waitForSheet(DetailsViewController& screen) {
        ASSERT_TRUE(testkit::waitUntil([&] {
            return dynamic_cast<ui::AlertController*>(screen.presentedViewController()) && !screen.isBeingPresented();
        }));
        testkit::pumpFor(300ms);
    }

    // Members are built in declaration order, so the phone profile is in place before the server
    // and the window exist. They are destroyed in reverse order, so the profile outlives the
    // window.
    testkit::DeviceProfileScope phone{ui::DeviceProfile::phone()};
    testkit::FakeServer images;
    ui::Window window{ui::Rect(0, 0, 375, 667)};
};

}  // namespace

// For a film, ShowTemporadasOrEnalcesAction presents the sheet that is saved as details-audio.png.
TEST_F(DetailsScreenshots, FilmAndItsLanguageSheet) {
    auto* screen = show(false);
    shoot("details-film.png");
    screen->ShowTemporadasOrEnalcesAction();
    waitForSheet(*screen);
    shoot("details-audio.png");
}

// For a series, MarkAction presents the status sheet that is saved as details-status.png.
TEST_F(DetailsScreenshots, SeriesAndItsStatusSheet) {
    auto* screen = show(true);
    shoot("details-series.png");
    screen->MarkAction();
    waitForSheet(*screen);
    shoot("details-status.png");
}
