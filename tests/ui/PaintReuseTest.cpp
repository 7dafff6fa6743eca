#include "EventLoop.h"
#include "ChildTest.h"
#include "PaintCounter.h"
#include "UiScopes.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/view/CornerMask.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controllers/Render.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>
#include <random>

namespace {

// A picture of random premultiplied pixels (opaque, translucent and clear ones).
QImage noise(QSize pixels, unsigned seed) {
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(seed);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int alpha = static_cast<int>(random() % 4 == 0 ? 255 : random() % 256);
            line[x] = qPremultiply(qRgba(static_cast<int>(random() % 256), static_cast<int>(random() % 256),
                                         static_cast<int>(random() % 256), alpha));
        }
    }
    return picture;
}

// A poster-like picture: stripes and a gradient, so that scaling changes every pixel.
QImage poster(int width, int height, int seed) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb((x * 7 + seed) % 256, (y * 3) % 256, ((x + y) % 9 < 4) ? 40 : 220));
    return picture;
}

}  // namespace

TEST(PaintReuse, CornerMaskCutsTheCornersAsQPaintersDestinationInDoes) {
    struct Case {
        double width, height, radius, scale;
    };
    const Case cases[] = {{117, 175, 5, 1}, {116.5, 233.2, 5, 1}, {100, 60, 8, 2}, {40, 40, 20, 1.5}, {30, 90, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", radius " << c.radius << ", scale " << c.scale);
        const QSize pixels(static_cast<int>(std::ceil(c.width * c.scale)), static_cast<int>(std::ceil(c.height * c.scale)));
        QImage expected = noise(pixels, 7);
        expected.setDevicePixelRatio(c.scale);
        QImage cut = expected;
        {
            // How the picture was cut before: the shape drawn on a picture of its own, composited.
            QImage shape(pixels, QImage::Format_ARGB32_Premultiplied);
            shape.setDevicePixelRatio(c.scale);
            shape.fill(Qt::transparent);
            QPainterPath path;
            path.addRoundedRect(QRectF(0, 0, c.width, c.height), c.radius, c.radius);
            {
                QPainter edge(&shape);
                edge.setRenderHint(QPainter::Antialiasing);
                edge.fillPath(path, Qt::black);
            }
            QPainter painter(&expected);
            painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter.drawImage(QPointF(0, 0), shape);
        }
        const auto& mask = ui::CornerMask::of(pixels, c.width, c.height, c.radius, c.scale);
        mask.apply(cut);
        EXPECT_EQ(cut, expected);
        EXPECT_NE(cut, noise(pixels, 7));  // the corners did change
        // Kept: the same size asks for the same mask.
        EXPECT_EQ(&ui::CornerMask::of(pixels, c.width, c.height, c.radius, c.scale), &mask);
    }
}

TEST(PaintReuse, AScaledImageDrawsAsADirectDrawAndFollowsItsImage) {
    // A poster view with rounded corners (the grid's cell) and a plain one, each drawn over a
    // coloured backdrop, against the same images drawn directly with QPainter.
    for (const bool rounded : {true, false}) {
        SCOPED_TRACE(rounded ? "rounded" : "plain");
        ui::ImageView view(ui::Rect(0, 0, 117, 175));
        view.setContentMode(ui::ContentMode::scaleAspectFill);
        view.setBackgroundColor(QColor(30, 60, 90));
        if (rounded) {
            view.setClipsToBounds(true);
            view.layer().setCornerRadius(5);
        }
        QImage previous, first;
        for (int seed : {0, 99, 0}) {
            const QImage image = poster(234, 330, seed);
            view.setImage(image);
            const QImage drawn = ui::renderToImage(view);
            const QImage again = ui::renderToImage(view);  // from what was kept
            EXPECT_EQ(again, drawn);
            EXPECT_NE(drawn, previous);  // a new image is drawn, not the kept one
            previous = drawn;
            if (first.isNull()) {
                first = drawn;
                // Nothing for a moment, then the same picture (a grid's reload): drawn as before.
                view.setImage(QImage());
                EXPECT_NE(ui::renderToImage(view), drawn);
                view.setImage(image);
                EXPECT_EQ(ui::renderToImage(view), drawn);
            } else if (seed == 0) {
                EXPECT_EQ(drawn, first);
            }
            if (rounded) continue;
            // The plain view: exactly the direct draw.
            QImage expected(drawn.size(), drawn.format());
            expected.fill(Qt::transparent);
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillRect(QRectF(0, 0, 117, 175), QColor(30, 60, 90));
            QSizeF size = image.size();
            size.scale(QSizeF(117, 175), Qt::KeepAspectRatioByExpanding);
            QRectF target(QPointF(0, 0), size);
            target.moveCenter(QRectF(0, 0, 117, 175).center());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image);
            painter.end();
            EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
        }
    }
}

TEST(PaintReuse, APlainBackgroundIsFilledAsOneShapeFillWouldFillIt) {
    // Taller than a band, opaque and translucent, at an offset inside a parent.
    for (const QColor& colour : {QColor(10, 200, 30), QColor(200, 40, 90, 120)}) {
        SCOPED_TRACE(colour.name(QColor::HexArgb).toStdString());
        ui::View root(ui::Rect(0, 0, 240, 330));
        auto* panel = root.addSubview(std::make_unique<ui::View>(ui::Rect(7, 11, 201, 301)));
        panel->setBackgroundColor(colour);
        const QImage drawn = ui::renderToImage(root);
        QImage expected(drawn.size(), drawn.format());
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(7, 11, 201, 301), 0, 0);
            painter.fillPath(shape, colour);
        }
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    }
}

// A rounded poster view keeps its cut picture, and another view that shows the same picture
// at the same size paints the kept one (the grid's cells scrolled back): the same pixels as a
// picture painted and cut anew. A new picture or background paints anew; a view with a
// subview's shadow on it keeps nothing, since the shadow is no part of its key.
TEST(PaintReuse, RoundedPostersShareTheirCutPictureWhileTheirKeyStays) {
    // A picture smaller than the view, in its middle, so that the background shows around it.
    auto rounded = [](ui::ImageView& view) {
        view.setClipsToBounds(true);
        view.layer().setCornerRadius(5);
        view.setContentMode(ui::ContentMode::center);
    };
    const QImage image = poster(58, 88, 3);
    ui::ImageView first(ui::Rect(0, 0, 118, 176));
    first.setBackgroundColor(QColor(30, 60, 90));
    rounded(first);
    first.setImage(image);
    const auto keptBefore = ui::CutPictures::shared().count();
    const QImage drawn = ui::renderToImage(first);
    EXPECT_EQ(ui::CutPictures::shared().count(), keptBefore + 1);

    // Another view, the same picture: painted from what was kept.
    ui::ImageView second(ui::Rect(0, 0, 118, 176));
    second.setBackgroundColor(QColor(30, 60, 90));
    rounded(second);
    second.setImage(image);
    const QImage shared = ui::renderToImage(second);
    EXPECT_EQ(ui::CutPictures::shared().count(), keptBefore + 1);
    // What a paint of its own makes: the rounded background, the picture, the corners cut.
    QImage expected(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, 118, 176), 5, 5);
        painter.fillPath(shape, QColor(30, 60, 90));
        painter.drawImage(QPointF(30, 44), image);
    }
    ui::CornerMask::of(expected.size(), 118, 176, 5, 1).apply(expected);
    EXPECT_EQ(shared.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));

    // Another background or picture: painted anew.
    second.setBackgroundColor(QColor(200, 0, 0));
    const QImage otherBackground = ui::renderToImage(second);
    EXPECT_NE(otherBackground, shared);
    EXPECT_EQ(ui::CutPictures::shared().count(), keptBefore + 2);
    second.setImage(poster(58, 88, 50));
    EXPECT_NE(ui::renderToImage(second), otherBackground);
    EXPECT_EQ(ui::CutPictures::shared().count(), keptBefore + 3);

    // A subview with a shadow: nothing kept, and the shadow is painted.
    ui::ImageView shadowed(ui::Rect(0, 0, 118, 176));
    shadowed.setBackgroundColor(QColor(30, 60, 90));
    rounded(shadowed);
    shadowed.setImage(image);
    auto* badge = shadowed.addSubview(std::make_unique<ui::View>(ui::Rect(40, 40, 30, 30)));
    badge->setBackgroundColor(QColor(255, 255, 255));
    badge->layer().setShadowOpacity(1);
    badge->layer().setShadowRadius(4);
    badge->layer().setShadowColor(QColor(0, 0, 0));
    const auto keptNow = ui::CutPictures::shared().count();
    EXPECT_NE(ui::renderToImage(shadowed), drawn);
    EXPECT_EQ(ui::CutPictures::shared().count(), keptNow);
}

TEST(PaintReuse, CutPicturesKeepTheirBudgetDroppingTheLeastRecentlyPainted) {
    ui::CutPictures pictures(3 * 100 * 100 * 4);
    auto key = [](std::uint64_t content) { return ui::CutPictures::Key{content, 0, QSize(100, 100), 100, 100, 5, 1}; };
    QImage picture(100, 100, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    for (std::uint64_t content : {1, 2, 3}) pictures.insert(key(content), picture);
    EXPECT_FALSE(pictures.find(key(1)).isNull());  // 1 painted last: 2 is now the oldest
    pictures.insert(key(4), picture);
    EXPECT_EQ(pictures.count(), 3u);
    EXPECT_TRUE(pictures.find(key(2)).isNull());
    for (std::uint64_t content : {1, 3, 4}) EXPECT_FALSE(pictures.find(key(content)).isNull());
    EXPECT_EQ(pictures.bytes(), 3u * 100 * 100 * 4);
}

// A view that paints every pixel of itself (an opaque square background, drawn at full
// strength) is painted alone when it changes: what lies beneath it is not painted, since it is
// covered anyway. A see-through, rounded or fading view, or one inside a fading superview, has
// what lies beneath painted first, and the window shows it through the view.
TEST(PaintReuse, AViewThatCoversWhatIsBeneathIsPaintedAlone) {
    const QColor screen(250, 250, 250), card(20, 90, 200);
    struct Case {
        const char* what;
        QColor background;
        double radius, alpha, middleAlpha;
        bool beneathPainted;
    };
    const Case cases[] = {{"opaque", card, 0, 1, 1, false},
                          {"see-through", QColor(20, 90, 200, 128), 0, 1, 1, true},
                          {"rounded", card, 8, 1, 1, true},
                          {"fading", card, 0, 0.5, 1, true},
                          {"in a fading superview", card, 0, 1, 0.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::View root(ui::Rect(0, 0, 200, 200));
        root.setBackgroundColor(screen);
        auto* middle = root.addSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 200, 200)));
        auto* view = middle->addSubview(std::make_unique<ui::View>(ui::Rect(50, 50, 100, 100)));
        view->setBackgroundColor(c.background);
        view->layer().setCornerRadius(c.radius);
        root.show();
        ASSERT_TRUE(testkit::waitUntil([&] { return view->isPaintedWhereItStands(); }));
        // Faded once painted: the pixels left there by the full-strength paint must not show.
        view->setAlpha(c.alpha);
        middle->setAlpha(c.middleAlpha);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        testkit::PaintCounter beneath(root);
        view->update();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        EXPECT_EQ(beneath.count > 0, c.beneathPainted);
        const QImage shown = root.paintedPixels();
        ASSERT_FALSE(shown.isNull());
        QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
        expected.fill(screen);
        {
            QPainter painter(&expected);
            painter.setOpacity(c.alpha * c.middleAlpha);
            painter.fillRect(QRect(0, 0, 1, 1), c.background);
        }
        const QColor centre = shown.pixelColor(100, 100), wanted = expected.pixelColor(0, 0);
        EXPECT_NEAR(centre.red(), wanted.red(), 2);
        EXPECT_NEAR(centre.green(), wanted.green(), 2);
        EXPECT_NEAR(centre.blue(), wanted.blue(), 2);
    }
}

namespace {
constexpr const char* kScaledChild = "TREVANTO_PAINT_REUSE_SCALED_CHILD";
}

// At a scale that is not whole (125 %, 150 %), a view's edge can fall inside a device pixel,
// which the view covers only in part: what lies beneath is painted there first, so that no
// colour of an earlier paint is left showing at the edge after the view changes. Inside a
// view, a tall background or a rounded poster shows no seam where its pieces meet.
TEST(PaintReuse, AtAScaleThatIsNotWholeAViewsEdgesKeepNoEarlierPaint) {
    for (const char* scale : {"1.25", "1.5"}) {
        SCOPED_TRACE(scale);
        const auto end = testkit::runChildTest("PaintReuseChild.*",
                                               {{kScaledChild, "1"}, {"QT_SCALE_FACTOR", scale}}, std::chrono::seconds(60));
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.exitStatus, 0) << end.output;
        EXPECT_NE(end.output.find("[  PASSED  ] 2 tests"), std::string::npos) << end.output;
    }
}

TEST(PaintReuseChild, EdgesMatchAFreshPaint) {
    if (!std::getenv(kScaledChild)) GTEST_SKIP() << "run by PaintReuse in a process of its own";
    const double scale = qGuiApp->devicePixelRatio();
    ASSERT_NE(scale, std::floor(scale));
    for (const ui::Rect& place : {ui::Rect(11, 11, 50, 50), ui::Rect(11, 11, 51, 51)}) {
        ui::View root(ui::Rect(0, 0, 120, 120));
        root.setBackgroundColor(QColor(255, 255, 255));
        auto* view = root.addSubview(std::make_unique<ui::View>(place));
        view->setBackgroundColor(QColor(0, 0, 255));
        root.show();
        ASSERT_TRUE(testkit::waitUntil([&] { return view->isPaintedWhereItStands(); }));
        for (int round = 0; round < 4; ++round) {
            view->setBackgroundColor(round % 2 ? QColor(0, 0, 255) : QColor(0, 200, 0));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        }
        const QImage shown = root.paintedPixels().convertToFormat(QImage::Format_RGB32);
        const QImage fresh = root.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(shown.isNull());
        ASSERT_EQ(shown.size(), fresh.size());
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor a = shown.pixelColor(x, y), b = fresh.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 6)
                    ++differing;
            }
        EXPECT_EQ(differing, 0) << "view at " << place.x() << "," << place.y() << " " << place.width() << "x"
                                << place.height();
    }
}

TEST(PaintReuseChild, TallViewsShowNoSeams) {
    if (!std::getenv(kScaledChild)) GTEST_SKIP() << "run by PaintReuse in a process of its own";
    const QColor screen(255, 255, 255), card(20, 90, 200);
    QImage picture(117, 175, QImage::Format_ARGB32_Premultiplied);
    picture.fill(card);
    ui::View root(ui::Rect(0, 0, 300, 240));
    root.setBackgroundColor(screen);
    auto* plain = root.addSubview(std::make_unique<ui::View>(ui::Rect(11, 11, 60, 201)));
    plain->setBackgroundColor(card);
    auto* poster = root.addSubview(std::make_unique<ui::ImageView>(ui::Rect(101, 11, 117, 175)));
    poster->setClipsToBounds(true);
    poster->layer().setCornerRadius(5);
    poster->setImage(picture);
    root.show();
    ASSERT_TRUE(testkit::waitUntil([&] { return poster->isPaintedWhereItStands() && plain->isPaintedWhereItStands(); }));
    const QImage shown = root.paintedPixels().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shown.isNull());
    const double scale = shown.devicePixelRatio();
    // Down the middle column of each, from two device pixels inside its top to two inside its bottom.
    for (const ui::View* view : {static_cast<const ui::View*>(plain), static_cast<const ui::View*>(poster)}) {
        const QRect place = view->geometry();
        const int x = static_cast<int>((place.x() + place.width() / 2) * scale);
        int seams = 0;
        for (int y = static_cast<int>(std::ceil(place.y() * scale)) + 2;
             y < static_cast<int>((place.y() + place.height()) * scale) - 2; ++y) {
            const QColor at = shown.pixelColor(x, y);
            if (std::abs(at.red() - card.red()) + std::abs(at.green() - card.green()) + std::abs(at.blue() - card.blue()) > 6)
                ++seams;
        }
        EXPECT_EQ(seams, 0) << (view == plain ? "plain background" : "rounded poster");
    }
}

// A turning spinner is painted again only when its arc has turned a step further (not at every
// tick of the clock), and each step shows the arc turned: a quarter of a turn later its gap lies
// a quarter further round, clockwise. A second spinner of the same look shows the same pixels.
TEST(PaintReuse, ASpinnerTurnsInStepsAndShowsItsArcTurned) {
    testkit::ManualClock clock;
    ui::View host(ui::Rect(0, 0, 100, 50));
    host.setBackgroundColor(QColor(Qt::white));
    auto* spinner = host.addSubview(std::make_unique<ui::ActivityIndicatorView>(ui::Rect(0, 0, 40, 40), 0, QColor(Qt::black)));
    auto* twin = host.addSubview(std::make_unique<ui::ActivityIndicatorView>(ui::Rect(50, 0, 40, 40), 0, QColor(Qt::black)));
    host.show();
    QCoreApplication::sendPostedEvents();
    // On the host's white, where the spinner stands.
    const auto shot = [&](ui::View& view) {
        return host.grab(view.geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Dark where the arc runs: in the box from 2.9 to 37.1 points (the pen's middle, 17 points
    // out from the centre), at an angle counted clockwise from the right.
    const auto dark = [](const QImage& image, double degrees) {
        const double radians = degrees * M_PI / 180;
        const QPoint at(static_cast<int>(std::lround(20 + 17 * std::cos(radians))),
                        static_cast<int>(std::lround(20 + 17 * std::sin(radians))));
        return qGray(image.pixel(at)) < 128;
    };
    // At rest the arc runs anticlockwise from the right, 270 degrees: the gap is the quarter
    // below the right.
    QImage still = shot(*spinner);
    EXPECT_TRUE(dark(still, 0 - 20) && dark(still, 180) && dark(still, -90));
    EXPECT_FALSE(dark(still, 45));

    spinner->startAnimating();
    twin->startAnimating();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    testkit::PaintCounter paints(*spinner);
    // A step is a 72nd of the 0.9 s turn, 12.5 ms: 5 ms on, the same step.
    clock->advance(std::chrono::milliseconds(5));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    EXPECT_EQ(paints.count, 0);
    clock->advance(std::chrono::milliseconds(10));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    EXPECT_EQ(paints.count, 1);

    // A quarter of a turn on (225 ms): the gap has turned clockwise to the quarter left of
    // the bottom.
    clock->advance(std::chrono::milliseconds(210));
    const QImage turned = shot(*spinner);
    EXPECT_FALSE(dark(turned, 135));
    EXPECT_TRUE(dark(turned, 45) && dark(turned, -90) && dark(turned, 180 + 20));
    EXPECT_EQ(turned, shot(*twin));
}
