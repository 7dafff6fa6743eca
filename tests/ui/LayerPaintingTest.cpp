#include "EventLoop.h"
#include "UiScopes.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controllers/Render.h"
#include "platform/ui/view/View.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWindow>

#include <functional>

namespace {

// How dark a pixel is drawn over white: 0 untouched, 255 black.
int darkness(const QImage& image, int x, int y) { return 255 - qGray(image.pixel(x, y)); }

// A white window on screen with a view in it.
struct WindowWithGrid {
    ui::View top{ui::Rect(0, 0, 120, 80)};
    ui::View* grid = top.addSubview(std::make_unique<ui::View>(ui::Rect(10, 10, 50, 50)));
    WindowWithGrid() {
        top.setBackgroundColor(Qt::white);
        top.show();
    }
    bool exposed() {
        return testkit::waitUntil([&] { return top.windowHandle() && top.windowHandle()->isExposed(); });
    }
};

}  // namespace

TEST(LayerPainting, ShadowIsPaintedOutsideTheViewOnTheOffsetSide) {
    ui::View screen(ui::Rect(0, 0, 200, 200));
    screen.setBackgroundColor(Qt::white);
    auto* button = screen.addSubview(std::make_unique<ui::View>(ui::Rect(50, 50, 100, 60)));
    button->setBackgroundColor(Qt::white);
    button->layer().setCornerRadius(8);

    // Opacity 0 (the default) draws no shadow at all.
    QImage plain = ui::renderToImage(screen);
    EXPECT_EQ(darkness(plain, 100, 115), 0);

    button->layer().setShadowColor(Qt::black);
    button->layer().setShadowOpacity(0.8);
    button->layer().setShadowRadius(4);
    button->layer().setShadowOffset(ui::Size(0, 6));
    QImage shadowed = ui::renderToImage(screen);
    // Under the view's bottom edge (offset down) it is dark; above its top edge it is not.
    EXPECT_GT(darkness(shadowed, 100, 113), 60);
    EXPECT_EQ(darkness(shadowed, 100, 40), 0);
    // Far away nothing changes, and the view itself is still drawn on top of its shadow.
    EXPECT_EQ(darkness(shadowed, 10, 190), 0);
    EXPECT_EQ(darkness(shadowed, 100, 80), 0);

    // A transparent view casts no shadow; a hidden one neither.
    button->layer().setShadowColor(QColor(0, 0, 0, 0));
    EXPECT_EQ(darkness(ui::renderToImage(screen), 100, 113), 0);
    button->layer().setShadowColor(Qt::black);
    button->setHidden(true);
    EXPECT_EQ(darkness(ui::renderToImage(screen), 100, 113), 0);
}

TEST(LayerPainting, RoundedClipAlsoClipsSubviews) {
    ui::View root(ui::Rect(0, 0, 120, 120));
    root.setBackgroundColor(Qt::white);
    auto* card = root.addSubview(std::make_unique<ui::View>(ui::Rect(10, 10, 100, 100)));
    auto* fill = card->addSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 100, 100)));
    fill->setBackgroundColor(Qt::red);
    card->layer().setCornerRadius(30);

    // Without clipping the subview fills the corner.
    EXPECT_EQ(ui::renderToImage(root).pixelColor(12, 12), QColor(Qt::red));
    card->setClipsToBounds(true);
    QImage clipped = ui::renderToImage(root);
    EXPECT_EQ(clipped.pixelColor(12, 12), QColor(Qt::white));
    EXPECT_EQ(clipped.pixelColor(60, 60), QColor(Qt::red));
    EXPECT_EQ(clipped.pixelColor(60, 11), QColor(Qt::red));  // straight edges are not cut
    // The clip follows a resize.
    card->setFrame(ui::Rect(10, 10, 60, 60));
    EXPECT_EQ(ui::renderToImage(root).pixelColor(12, 12), QColor(Qt::white));
    EXPECT_EQ(ui::renderToImage(root).pixelColor(40, 40), QColor(Qt::red));
    // Turning the clip off lets the corner show again.
    card->setClipsToBounds(false);
    EXPECT_EQ(ui::renderToImage(root).pixelColor(12, 12), QColor(Qt::red));
}

TEST(LayerPainting, RoundedClipHasSoftEdgesAtEveryScale) {
    // A round photo, as the cast strip shows them.
    ui::View root(ui::Rect(0, 0, 120, 120));
    root.setBackgroundColor(Qt::white);
    QImage red(40, 40, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    auto* photo = root.addSubview(std::make_unique<ui::ImageView>(ui::Rect(10, 10, 100, 100)));
    photo->setImage(red);
    photo->setContentMode(ui::ContentMode::scaleAspectFill);
    photo->layer().setCornerRadius(50);
    photo->setClipsToBounds(true);
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const QImage picture = ui::renderToImage(root, scale);
        const auto at = [&](double x, double y) { return picture.pixelColor(int(x * scale), int(y * scale)); };
        EXPECT_EQ(at(60, 60), QColor(Qt::red));
        EXPECT_EQ(at(12, 12), QColor(Qt::white));
        // Along the circle the edge pixels blend the photo into the background (a hard clip
        // gives only pure red and pure white).
        int blended = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const int g = picture.pixelColor(x, y).green(); g > 30 && g < 225) ++blended;
        EXPECT_GT(blended, 100 * scale) << "blended edge pixels";
    }
}

TEST(LayerPainting, TransitionCrossDissolvesOldIntoNewContent) {
    testkit::ManualClock clock;
    ui::View grid(ui::Rect(0, 0, 50, 50));
    grid.setBackgroundColor(Qt::red);
    bool finished = false;
    ui::View::transition(&grid, 0.4, [&] { grid.setBackgroundColor(Qt::blue); }, [&](bool done) { finished = done; });
    // The model changed at once; on screen the old picture still covers it.
    EXPECT_EQ(grid.backgroundColor(), QColor(Qt::blue));
    EXPECT_EQ(ui::renderToImage(grid).pixelColor(25, 25), QColor(Qt::red));
    clock->advance(std::chrono::milliseconds(200));
    const QColor half = ui::renderToImage(grid).pixelColor(25, 25);
    EXPECT_NEAR(half.red(), 128, 20);
    EXPECT_NEAR(half.blue(), 128, 20);
    EXPECT_FALSE(finished);
    clock->advance(std::chrono::milliseconds(250));
    EXPECT_TRUE(finished);
    EXPECT_EQ(ui::renderToImage(grid).pixelColor(25, 25), QColor(Qt::blue));
    // Once done, only the grid's own subviews are left.
    EXPECT_TRUE(grid.subviews().empty());
}

// The old picture of a transition is what the window shows of the view, taken from its backing
// store instead of painting the view again; a view moved or hidden since it was painted is
// painted again, so the picture never holds what stood at its place before.
TEST(LayerPainting, TransitionTakesTheOldPictureFromWhatTheWindowShows) {
    testkit::ManualClock clock;
    WindowWithGrid window;
    ASSERT_TRUE(window.exposed());
    ui::View& top = window.top;
    ui::View* grid = window.grid;
    // The colour the old picture shows, once `before` ran after the grid was painted red.
    const auto oldPictureColor = [&](const std::function<void()>& before) {
        grid->setFrame(ui::Rect(10, 10, 50, 50));
        grid->setBackgroundColor(Qt::red);
        top.repaint();
        before();
        // Changed but not painted yet: the window still shows red where it was painted.
        grid->setBackgroundColor(Qt::blue);
        ui::View::transition(grid, 0.4, [] {});
        QColor color;
        for (ui::View* sub : grid->subviews())
            if (auto* veil = dynamic_cast<ui::ImageView*>(sub)) color = veil->image().pixelColor(25, 25);
        clock->advance(std::chrono::milliseconds(450));
        EXPECT_TRUE(grid->subviews().empty());
        return color;
    };
    EXPECT_EQ(oldPictureColor([] {}), QColor(Qt::red));
    EXPECT_EQ(oldPictureColor([&] { grid->setFrame(ui::Rect(60, 20, 50, 50)); }), QColor(Qt::blue)) << "moved";
    EXPECT_EQ(oldPictureColor([&] {
                  grid->setHidden(true);
                  grid->setHidden(false);
              }),
              QColor(Qt::blue))
        << "hidden and shown again";
    // An overlay shown over it (an alert's dimming): what the window shows there is not the
    // grid alone, and the picture would carry the dimming under the overlay a second time.
    QPointer<ui::View> dimming;
    EXPECT_EQ(oldPictureColor([&] {
                  dimming = top.addSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 120, 80)));
                  dimming->setBackgroundColor(QColor(0, 0, 0, 128));
                  top.repaint();
              }),
              QColor(Qt::blue))
        << "under an overlay";
    delete dimming.data();
    EXPECT_EQ(oldPictureColor([] {}), QColor(Qt::red)) << "the overlay gone";
}

// A view that fades again and again (a calendar's months) takes each fade's picture into the
// memory of the fade before, or into memory readied before its first fade; each picture shows
// what the window showed at its own fade, never what an earlier one did.
TEST(LayerPainting, AFadePictureReusesTheLastOnesMemoryAndShowsTheLatestPixels) {
    testkit::ManualClock clock;
    WindowWithGrid window;
    ASSERT_TRUE(window.exposed());
    ui::View& top = window.top;
    ui::View* grid = window.grid;
    top.repaint();
    EXPECT_FALSE(grid->fadePictureReady());
    grid->prepareFadePicture();
    ASSERT_TRUE(testkit::waitUntil([&] { return grid->fadePictureReady(); }));

    struct Picture {
        QColor color;
        const uchar* memory = nullptr;
    };
    const auto fade = [&](const QColor& shown) {
        grid->setBackgroundColor(shown);
        top.repaint();
        grid->setBackgroundColor(Qt::black);
        ui::View::transition(grid, 0.4, [] {});
        Picture picture;
        for (ui::View* sub : grid->subviews())
            if (auto* veil = dynamic_cast<ui::ImageView*>(sub)) {
                picture.color = veil->image().pixelColor(25, 25);
                picture.memory = veil->image().constBits();
            }
        EXPECT_FALSE(grid->fadePictureReady()) << "the fade holds it";
        clock->advance(std::chrono::milliseconds(450));
        EXPECT_TRUE(grid->subviews().empty());
        EXPECT_TRUE(grid->fadePictureReady()) << "kept for the next fade";
        return picture;
    };
    const Picture red = fade(Qt::red);
    EXPECT_EQ(red.color, QColor(Qt::red));
    const Picture green = fade(Qt::green);
    EXPECT_EQ(green.color, QColor(Qt::green));
    EXPECT_EQ(green.memory, red.memory);
    // A new size needs new memory, with the new pixels.
    grid->setFrame(ui::Rect(10, 10, 60, 40));
    const Picture blue = fade(Qt::blue);
    EXPECT_EQ(blue.color, QColor(Qt::blue));
    EXPECT_EQ(fade(Qt::yellow).color, QColor(Qt::yellow));
}
