#include "EventLoop.h"
#include "FakePictures.h"
#include "FakeRawServer.h"
#include "FakeServer.h"
#include "JpegBomb.h"
#include "PeakMemory.h"
#include "PictureBomb.h"
#include "UiScopes.h"
#include "platform/net/pictures/BoundedImage.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controls/ImageLoader.h"
#include "platform/ui/controls/ImageView.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

namespace {

std::string png(QColor color) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    return testkit::pngBytes(image);
}

bool hasSpinner(ui::View& view) {
    for (ui::View* child : view.subviews())
        if (qobject_cast<ui::ActivityIndicatorView*>(child)) return true;
    return false;
}

class ImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        loader.setDiskCacheDirectory(dir.path().toStdString());
        server.text("GET", "/red.png", png(Qt::red), "image/png");
        server.text("GET", "/blue.png", png(Qt::blue), "image/png");
        server.text("GET", "/missing.png", "nope", "text/plain", 404);
    }
    QTemporaryDir dir;
    ui::ImageLoader loader;
    testkit::FakeServer server;
};

}  // namespace

TEST_F(ImageLoaderTest, LoadsWithSpinnerThenServesFromMemoryAndDisk) {
    ui::ImageView view(ui::Rect(0, 0, 100, 150));
    bool done = false;
    loader.setImage(view, server.url() + "/red.png", {true, {}}, [&](bool ok) { done = ok; });
    EXPECT_TRUE(view.image().isNull());
    EXPECT_TRUE(hasSpinner(view));
    ASSERT_TRUE(testkit::waitUntil([&] { return done; }));
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::red));
    testkit::waitUntil([&] { return !hasSpinner(view); });
    EXPECT_FALSE(hasSpinner(view));
    EXPECT_EQ(loader.fetchCount(), 1u);

    // Memory: set inside the call.
    ui::ImageView second(ui::Rect(0, 0, 10, 10));
    loader.setImage(second, server.url() + "/red.png");
    EXPECT_EQ(second.image().pixelColor(0, 0), QColor(Qt::red));

    // Disk: no second download after the memory cache is gone.
    loader.clearMemoryCache();
    ui::ImageView third(ui::Rect(0, 0, 10, 10));
    done = false;
    loader.setImage(third, server.url() + "/red.png", {}, [&](bool ok) { done = ok; });
    ASSERT_TRUE(testkit::waitUntil([&] { return done; }));
    EXPECT_EQ(loader.fetchCount(), 1u);
    EXPECT_EQ(server.requestsTo("/red.png").size(), 1u);
}

TEST_F(ImageLoaderTest, OnAReusedViewOnlyTheLastRequestIsApplied) {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    server.route("GET", "/slow.png", [gate](const httplib::Request&, httplib::Response& res) {
        gate.wait();
        res.set_content(png(Qt::green), "image/png");
    });
    ui::ImageView cell(ui::Rect(0, 0, 100, 150));
    bool slowDone = false, fastDone = false, slowApplied = true;
    loader.setImage(cell, server.url() + "/slow.png", {true, {}}, [&](bool ok) {
        slowDone = true;
        slowApplied = ok;
    });
    // The cell is reused for another title before the first poster came.
    loader.setImage(cell, server.url() + "/blue.png", {true, {}}, [&](bool) { fastDone = true; });
    ASSERT_TRUE(testkit::waitUntil([&] { return fastDone; }));
    EXPECT_EQ(cell.image().pixelColor(0, 0), QColor(Qt::blue));
    release.set_value();
    ASSERT_TRUE(testkit::waitUntil([&] { return slowDone; }));
    EXPECT_FALSE(slowApplied);
    EXPECT_EQ(cell.image().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_FALSE(hasSpinner(cell));
}

TEST_F(ImageLoaderTest, FailuresLeaveTheViewEmpty) {
    ui::ImageView view(ui::Rect(0, 0, 50, 50));
    std::optional<bool> result;
    loader.setImage(view, server.url() + "/missing.png", {true, {}}, [&](bool ok) { result = ok; });
    ASSERT_TRUE(testkit::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_TRUE(view.image().isNull());
    EXPECT_FALSE(hasSpinner(view));

    result.reset();
    loader.setImage(view, "", {}, [&](bool ok) { result = ok; });  // no address: nothing to load
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);

    // A view released while its image loads is simply skipped.
    auto gone = std::make_unique<ui::ImageView>(ui::Rect(0, 0, 10, 10));
    bool finished = false;
    loader.setImage(*gone, server.url() + "/blue.png", {}, [&](bool) { finished = true; });
    gone.reset();
    ASSERT_TRUE(testkit::waitUntil([&] { return finished; }));
}

TEST_F(ImageLoaderTest, AReusedViewDropsThePreviousImageAtOnce) {
    // A grid cell that showed a red poster is given to another title: whatever comes next,
    // the red poster must not stay on screen.
    QImage placeholder(4, 4, QImage::Format_ARGB32);
    placeholder.fill(Qt::gray);
    struct Case {
        const char* name;
        std::string path;  // empty: no address at all
        bool withPlaceholder;
        bool landed;
    };
    const Case cases[] = {
        {"download fails", "/missing.png", false, false},
        {"download fails, placeholder", "/missing.png", true, false},
        {"no address", "", false, false},
        {"no address, placeholder", "", true, false},
        {"another image", "/blue.png", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::ImageView cell(ui::Rect(0, 0, 40, 60));
        cell.setImage([] {
            QImage red(4, 4, QImage::Format_ARGB32);
            red.fill(Qt::red);
            return red;
        }());
        ui::ImageLoader::Options options;
        if (c.withPlaceholder) options.placeholder = placeholder;
        std::optional<bool> result;
        loader.clearMemoryCache();
        loader.setImage(cell, c.path.empty() ? std::string() : server.url() + c.path, options,
                        [&](bool ok) { result = ok; });
        // At once: the placeholder or nothing, never the red poster.
        if (c.withPlaceholder) EXPECT_EQ(cell.image().pixelColor(0, 0), QColor(Qt::gray));
        else EXPECT_TRUE(cell.image().isNull());
        ASSERT_TRUE(testkit::waitUntil([&] { return result.has_value(); }));
        EXPECT_EQ(*result, c.landed);
        if (c.landed) EXPECT_EQ(cell.image().pixelColor(0, 0), QColor(Qt::blue));
        else if (c.withPlaceholder) EXPECT_EQ(cell.image().pixelColor(0, 0), QColor(Qt::gray));
        else EXPECT_TRUE(cell.image().isNull());
    }
}

TEST_F(ImageLoaderTest, APosterCutShortIsNeitherShownNorCached) {
    QImage poster(128, 192, QImage::Format_RGB32);
    for (int y = 0; y < poster.height(); ++y) {
        for (int x = 0; x < poster.width(); ++x) poster.setPixel(x, y, qRgb(x * 2, (x ^ y) & 0xFF, y));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(poster.save(&buffer, "JPEG"));
    // Half a JPEG still decodes to a picture: only the transfer can tell it is not the poster.
    ASSERT_FALSE(QImage::fromData(jpeg.left(jpeg.size() / 2), "JPEG").isNull());

    testkit::FakeRawServer raw;
    ASSERT_GT(raw.port(), 0);
    testkit::RawAnswer answer{testkit::Framing::chunked, testkit::Coding::identity, jpeg.toStdString()};
    answer.contentType = "image/jpeg";
    answer.chunkSize = 256;
    raw.answer("/whole.jpg", answer.bytes());
    answer.cutAt = jpeg.size() / 2 / 256 * 256;  // whole chunks, then the connection closes
    raw.answer("/cut.jpg", answer.bytes());

    ui::ImageView view(ui::Rect(0, 0, 128, 192));
    std::optional<bool> shown;
    loader.setImage(view, raw.url() + "/cut.jpg", {true, {}}, [&](bool ok) { shown = ok; });
    ASSERT_TRUE(testkit::waitUntil([&] { return shown.has_value(); }));
    EXPECT_FALSE(*shown);
    EXPECT_TRUE(view.image().isNull());
    EXPECT_FALSE(loader.cachedImage(raw.url() + "/cut.jpg"));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    shown.reset();
    loader.setImage(view, raw.url() + "/whole.jpg", {true, {}}, [&](bool ok) { shown = ok; });
    ASSERT_TRUE(testkit::waitUntil([&] { return shown.has_value(); }));
    EXPECT_TRUE(*shown);
    EXPECT_EQ(view.image().size(), QSize(128, 192));
    EXPECT_TRUE(testkit::waitUntil([&] { return QDir(dir.path()).entryList(QDir::Files).size() == 1; }));
}

// What a hostile poster adds beyond its picture costs nothing and is not kept: a PNG whose image
// data goes on after its last row with GiBs of zeros (one zlib stream, valid to its end) is shown
// from its rows but never stored; a JPEG cut at half, on a connection that closes with no
// Content-Length, may be shown but is neither cached nor stored, so the next showing asks for
// it again; a large poster is held at the size of its view (bench/PictureDecoding.cpp shows
// the time and memory each takes).
TEST_F(ImageLoaderTest, WhatAPosterAddsBeyondItsPictureIsNeitherPaidForNorKept) {
    ui::DeviceProfile screen = ui::DeviceProfile::phone();
    screen.scale = 1;  // a view's points are its pixels
    testkit::DeviceProfileScope profile(screen);
    QImage poster(128, 192, QImage::Format_RGB32);
    for (int y = 0; y < poster.height(); ++y)
        for (int x = 0; x < poster.width(); ++x) poster.setPixel(x, y, qRgb(x * 2, y, 255 - y));
    const std::string jpeg = testkit::jpegBytes(poster, false);
    QImage large(2000, 3000, QImage::Format_RGB32);
    large.fill(QColor(200, 40, 90));
    struct Case {
        const char* name;
        testkit::RawAnswer answer;
        ui::Rect frame;
        QSize shown;
        bool whole;  // cached in memory and stored on disk
        bool stored;
    };
    auto served = [](testkit::Framing framing, std::string bytes, const char* type) {
        testkit::RawAnswer answer{framing, testkit::Coding::identity, std::move(bytes)};
        answer.contentType = type;
        return answer;
    };
    testkit::RawAnswer cut = served(testkit::Framing::closeDelimited, jpeg, "image/jpeg");
    cut.cutAt = jpeg.size() / 2;
    const Case cases[] = {
        {"a PNG of 64 x 64 with 1 GiB of zeros after its rows",
         served(testkit::Framing::contentLength, testkit::pngWithTail(64, 64, 0x336699, 1024), "image/png"),
         ui::Rect(0, 0, 64, 64), QSize(64, 64), true, false},
        {"a PNG of 64 x 64 with 8 GiB of zeros after its rows",
         served(testkit::Framing::contentLength, testkit::pngWithTail(64, 64, 0x336699, 8192), "image/png"),
         ui::Rect(0, 0, 64, 64), QSize(64, 64), true, false},
        {"a JPEG poster cut at half, with no Content-Length", cut, ui::Rect(0, 0, 128, 192), QSize(128, 192), false, false},
        {"the same poster whole, with no Content-Length", served(testkit::Framing::closeDelimited, jpeg, "image/jpeg"),
         ui::Rect(0, 0, 128, 192), QSize(128, 192), true, true},
        {"a JPEG poster of 2000 x 3000 for a view of 100 x 150",
         served(testkit::Framing::contentLength, testkit::jpegBytes(large, false), "image/jpeg"), ui::Rect(0, 0, 100, 150),
         QSize(100, 150), true, true},
        {"a PNG poster of 2000 x 3000 for a view of 100 x 150",
         served(testkit::Framing::contentLength, testkit::pngBytes(large), "image/png"), ui::Rect(0, 0, 100, 150),
         QSize(100, 150), true, true},
    };
    testkit::FakeRawServer raw;
    ASSERT_GT(raw.port(), 0);
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir cache;
        loader.setDiskCacheDirectory(cache.path().toStdString());
        const std::string path = "/poster-" + std::to_string(++count);
        raw.answer(path, c.answer.bytes());
        const std::string url = raw.url() + path;
        const std::size_t fetched = loader.fetchCount();
        ui::ImageView view(c.frame);
        std::optional<bool> shown;
        loader.setImage(view, url, {true, {}}, [&](bool ok) { shown = ok; });
        ASSERT_TRUE(testkit::waitUntil([&] { return shown.has_value(); }, std::chrono::seconds(60)));
        ASSERT_TRUE(*shown);
        EXPECT_EQ(view.image().size(), c.shown);
        if (c.whole) {
            const QColor colour = view.image().pixelColor(c.shown.width() / 2, c.shown.height() / 4);
            const QColor expected = c.shown == QSize(64, 64) ? QColor(0x33, 0x66, 0x99)
                                    : c.shown == QSize(100, 150) ? QColor(200, 40, 90)
                                                                 : poster.pixelColor(64, 48);
            EXPECT_NEAR(colour.red(), expected.red(), 12);
            EXPECT_NEAR(colour.green(), expected.green(), 12);
            EXPECT_NEAR(colour.blue(), expected.blue(), 12);
        }
        const std::optional<QImage> held = loader.cachedImage(url);
        EXPECT_EQ(held.has_value(), c.whole);
        if (held) {
            EXPECT_EQ(held->size(), c.shown);
        }
        // The loader writes the disk cache before it answers.
        const QFileInfoList files = QDir(cache.path()).entryInfoList(QDir::Files);
        EXPECT_EQ(files.size(), c.stored ? 1 : 0);
        if (c.stored && files.size() == 1) {
            EXPECT_EQ(static_cast<std::size_t>(files[0].size()), c.answer.payload.size());
        }

        // Shown again: from memory, else from the network again.
        ui::ImageView again(c.frame);
        shown.reset();
        loader.setImage(again, url, {}, [&](bool ok) { shown = ok; });
        ASSERT_TRUE(testkit::waitUntil([&] { return shown.has_value(); }, std::chrono::seconds(60)));
        EXPECT_TRUE(*shown);
        EXPECT_EQ(loader.fetchCount(), fetched + (c.whole ? 1 : 2));
        const std::vector<std::string> heads = raw.requests();
        EXPECT_EQ(std::count_if(heads.begin(), heads.end(),
                                [&](const std::string& head) { return head.rfind("GET " + path + " ", 0) == 0; }),
                  c.whole ? 1 : 2);
    }
}

// A copy an earlier version kept that should not have been (a JPEG cut short, a PNG with GiBs
// after its rows) is removed when it is read, and the picture is downloaded again and kept whole.
TEST_F(ImageLoaderTest, ACopyThatShouldNotHaveBeenKeptIsDownloadedAgain) {
    QImage poster(128, 192, QImage::Format_RGB32);
    poster.fill(QColor(90, 160, 30));
    const std::string jpeg = testkit::jpegBytes(poster, false);
    const std::string png = testkit::pngBytes(poster);
    const std::pair<const char*, std::string> kept[] = {
        {"a JPEG cut at half", jpeg.substr(0, jpeg.size() / 2)},
        {"a PNG with 64 MiB after its rows", testkit::pngWithTail(128, 192, 0x5AA01E, 64)},
    };
    int count = 0;
    for (const auto& [name, copy] : kept) {
        SCOPED_TRACE(name);
        const std::string path = "/kept-" + std::to_string(++count);
        const std::string& whole = count == 1 ? jpeg : png;
        server.text("GET", path, whole, count == 1 ? "image/jpeg" : "image/png");
        const std::string url = server.url() + path;
        const QString file = dir.filePath(QCryptographicHash::hash(QByteArray::fromStdString(url), QCryptographicHash::Sha1).toHex());
        {
            QFile planted(file);
            ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
            planted.write(copy.data(), static_cast<qint64>(copy.size()));
        }
        const std::size_t fetched = loader.fetchCount();
        ui::ImageView view(ui::Rect(0, 0, 128, 192));
        std::optional<bool> shown;
        loader.setImage(view, url, {}, [&](bool ok) { shown = ok; });
        ASSERT_TRUE(testkit::waitUntil([&] { return shown.has_value(); }));
        EXPECT_TRUE(*shown);
        EXPECT_EQ(loader.fetchCount(), fetched + 1);
        EXPECT_EQ(server.requestsTo(path).size(), 1u);
        QFile stored(file);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll().toStdString(), whole);
    }
}

// A picture is decoded at the size its view shows it at the screen's pixel ratio, and the memory
// cache holds that size: a larger view of the same poster has it decoded again from the disk cache
// (not downloaded), at its own size, covered or fitted as the view draws it; a smaller view takes
// the larger one; a view that draws the picture at its own size has it as large as the bound
// lets it be.
TEST_F(ImageLoaderTest, PicturesAreHeldAtTheSizeTheirViewShows) {
    QImage large(2000, 3000, QImage::Format_RGB32);
    large.fill(QColor(30, 120, 200));
    struct Step {
        const char* name;
        ui::Rect frame;
        ui::ContentMode mode;
        QSize shown;  // at one pixel a point
        bool perPoint;  // the size grows with the pixels a point takes
    };
    const Step steps[] = {
        {"a cell of 100 x 150", ui::Rect(0, 0, 100, 150), ui::ContentMode::scaleAspectFill, QSize(100, 150), true},
        {"a picture of 300 x 300 filled", ui::Rect(0, 0, 300, 300), ui::ContentMode::scaleAspectFill, QSize(300, 450), true},
        {"a cell of 100 x 150 again", ui::Rect(0, 0, 100, 150), ui::ContentMode::scaleToFill, QSize(300, 450), true},
        {"a banner of 600 x 600 with the poster fitted in", ui::Rect(0, 0, 600, 600), ui::ContentMode::scaleAspectFit,
         QSize(400, 600), true},
        {"the poster at its own size, within the bound (libjpeg's 6/8)", ui::Rect(0, 0, 50, 50), ui::ContentMode::center,
         QSize(1500, 2250), false},
        {"a cell of 100 x 150 takes the largest", ui::Rect(0, 0, 100, 150), ui::ContentMode::scaleAspectFill,
         QSize(1500, 2250), false},
    };
    for (const int scale : {1, 2}) {
        ui::DeviceProfile screen = ui::DeviceProfile::phone();
        screen.scale = scale;
        testkit::DeviceProfileScope profile(screen);
        const std::string path = "/large-" + std::to_string(scale) + ".jpg";
        server.text("GET", path, testkit::jpegBytes(large, true), "image/jpeg");
        const std::string url = server.url() + path;
        const std::size_t fetched = loader.fetchCount();
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.name) + " at " + std::to_string(scale) + " pixels a point");
            const QSize expected = step.perPoint ? step.shown * scale : step.shown;
            ui::ImageView view(step.frame);
            view.setContentMode(step.mode);
            std::optional<bool> shown;
            loader.setImage(view, url, {}, [&](bool ok) { shown = ok; });
            ASSERT_TRUE(testkit::waitUntil([&] { return shown.has_value(); }, std::chrono::seconds(30)));
            ASSERT_TRUE(*shown);
            EXPECT_EQ(view.image().size(), expected);
            EXPECT_EQ(loader.cachedImage(url).value_or(QImage()).size(), expected);
            EXPECT_EQ(loader.fetchCount(), fetched + 1);
            const QColor colour = view.image().pixelColor(view.image().width() / 2, view.image().height() / 2);
            EXPECT_NEAR(colour.red(), 30, 6);
            EXPECT_NEAR(colour.green(), 120, 6);
            EXPECT_NEAR(colour.blue(), 200, 6);
        }
    }
}

// An image answer is bounded at 16 MiB, however it comes: a compression bomb is refused without
// taking memory, a picture past the bound is neither shown nor cached, and a picture of 8 MiB is.
TEST_F(ImageLoaderTest, AnAnswerPastTheImageBoundIsRefused) {
    // An uncompressed PNG 1024 pixels wide (3 bytes a pixel) of at least `size` bytes.
    auto bitmap = [](std::size_t size) {
        QImage picture(1024, static_cast<int>(size / 3072 + 1), QImage::Format_RGB32);
        picture.fill(QColor(10, 200, 30));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(picture.save(&buffer, "PNG", 100));
        EXPECT_GE(static_cast<std::size_t>(bytes.size()), size);
        return bytes.toStdString();
    };
    struct Case {
        const char* name;
        testkit::RawAnswer answer;
        bool shown;
        bool measured = false;
    };
    const Case cases[] = {
        {"a gzip bomb: 512 MiB of zeros in half a MiB",
         {testkit::Framing::contentLength, testkit::Coding::gzip, testkit::gzipOfZeros(std::size_t{512} << 20)}, false, true},
        {"a picture of 17 MiB", {testkit::Framing::contentLength, testkit::Coding::identity, bitmap(std::size_t{17} << 20)}, false},
        {"a picture of 8 MiB", {testkit::Framing::contentLength, testkit::Coding::identity, bitmap(std::size_t{8} << 20)}, true},
    };
    testkit::FakeRawServer raw;
    ASSERT_GT(raw.port(), 0);
    int count = 0;
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.answer.contentType = "image/png";
        const std::string url = raw.url() + "/picture-" + std::to_string(++count) + ".png";
        raw.answer(url.substr(raw.url().size()), c.answer.bytes());
        ui::ImageView view;  // not laid out: the picture at its own size
        std::optional<bool> shown;
        testkit::PeakGrowth peak;
        loader.setImage(view, url, {true, {}}, [&](bool ok) { shown = ok; });
        ASSERT_TRUE(testkit::waitUntil([&] { return shown.has_value(); }));
        if (c.measured) { EXPECT_LT(peak.mebibytes(), 100.0); }
        EXPECT_EQ(*shown, c.shown);
        EXPECT_EQ(view.image().isNull(), !c.shown);
        EXPECT_EQ(loader.cachedImage(url).has_value(), c.shown);
        if (c.shown) { EXPECT_EQ(view.image().size(), QSize(1024, (8 << 20) / 3072 + 1)); }
        // The loader writes the disk cache before it answers.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), c.shown ? 1u : 0u);
    }
}

// The bound on a download holds the bytes, not the picture: a PNG of a few hundred KB can
// stand for hundreds of MB of pixels. Beside a normal poster (shown as it is), a picture past
// the decoded bound is shown scaled down within it, and one too large even to scale is refused
// like a picture that does not decode: neither shown nor cached, in memory or on disk
// (bench/PictureDecoding.cpp shows the memory each takes).
TEST_F(ImageLoaderTest, PictureBombsAreScaledDownOrRefused) {
    QImage poster(600, 900, QImage::Format_RGB32);
    poster.fill(QColor(200, 40, 90));
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<QSize> shown;  // nullopt: refused
    };
    const Case cases[] = {
        {"a poster of 600 x 900", testkit::pngBytes(poster), QSize(600, 900)},
        {"5,700 x 5,700 pixels (124 MiB) in a PNG of 100 KB", testkit::blackPng(5700, 5700), QSize(2048, 2048)},
        {"10,000 x 10,000 pixels (381 MiB) in a PNG of 300 KB", testkit::blackPng(10000, 10000), std::nullopt},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "/picture-" + std::to_string(++count) + ".png";
        server.text("GET", path, c.bytes, "image/png");
        ui::ImageView view;  // not laid out: the picture within the bounds alone
        std::optional<bool> shown;
        loader.setImage(view, server.url() + path, {true, {}}, [&](bool ok) { shown = ok; });
        ASSERT_TRUE(testkit::waitUntil([&] { return shown.has_value(); }, std::chrono::seconds(30)));
        EXPECT_EQ(*shown, c.shown.has_value());
        EXPECT_EQ(loader.cachedImage(server.url() + path).has_value(), c.shown.has_value());
        if (c.shown) {
            // Scaled within the bound, the aspect ratio kept, to within a pixel.
            EXPECT_NEAR(view.image().width(), c.shown->width(), 1);
            EXPECT_NEAR(view.image().height(), c.shown->height(), 1);
            EXPECT_LE(static_cast<std::size_t>(view.image().width()) * view.image().height() * 4, net::kMaxDecodedImageBytes);
        } else {
            EXPECT_TRUE(view.image().isNull());
        }
        // The loader writes the disk cache before it answers.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), static_cast<std::size_t>(count - (c.shown ? 0 : 1)));
    }
}

// Pictures that cost a decoder far more than their size says are refused, neither shown nor
// cached, whatever their format, while ordinary posters of the same formats are shown; what
// follows a picture's end in its file is not stored. (bench/PictureDecoding.cpp shows the memory
// and time each takes.)
TEST_F(ImageLoaderTest, CostlyPicturesAreRefusedAndOnlyThePictureIsStored) {
    QImage poster(600, 900, QImage::Format_RGB32);
    poster.fill(QColor(200, 40, 90));
    QImage noise(1000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, qRgb((x * 7) ^ y, (x + y * 3) & 0xFF, (x * y) & 0xFF));
    const std::string jpeg = testkit::jpegBytes(noise, false);
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<QSize> shown;  // nullopt: refused
        std::size_t stored = 0;      // bytes on disk when shown; 0: all of them
    };
    const Case cases[] = {
        {"a progressive JPEG of 8192 x 8192 (384 MiB of coefficients) in 384 KB", testkit::progressiveJpeg(8192, 8192, 3),
         std::nullopt},
        {"the same in CMYK (512 MiB of coefficients)", testkit::progressiveJpeg(8192, 8192, 4), std::nullopt},
        {"a progressive JPEG of 2048 x 2048 with one scan repeated 1,000 times", testkit::progressiveJpeg(2048, 2048, 3, 1000),
         std::nullopt},
        {"an ICO whose directory says 16 x 16 around a PNG of 2800 x 2800",
         testkit::icoHolding(testkit::blackPng(2800, 2800), 16), std::nullopt},
        {"a progressive JPEG of 2048 x 2048 in ten scans", testkit::progressiveJpeg(2048, 2048, 3, 6), QSize(2048, 2048)},
        {"a progressive poster", testkit::jpegBytes(poster, true), QSize(600, 900)},
        {"a CMYK poster", testkit::jpegBytes(poster, true, true), QSize(600, 900)},
        {"a JPEG of 1000 x 1000 followed by 15 MiB of zeros", jpeg + std::string(std::size_t{15} << 20, '\0'),
         QSize(1000, 1000), jpeg.size()},
    };
    int count = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir cache;
        loader.setDiskCacheDirectory(cache.path().toStdString());
        const std::string path = "/costly-" + std::to_string(++count);
        server.text("GET", path, c.bytes, "image/jpeg");
        ui::ImageView view;  // not laid out: the picture within the bounds alone
        std::optional<bool> shown;
        loader.setImage(view, server.url() + path, {true, {}}, [&](bool ok) { shown = ok; });
        ASSERT_TRUE(testkit::waitUntil([&] { return shown.has_value(); }, std::chrono::seconds(60)));
        EXPECT_EQ(*shown, c.shown.has_value());
        EXPECT_EQ(loader.cachedImage(server.url() + path).has_value(), c.shown.has_value());
        const QFileInfoList files = QDir(cache.path()).entryInfoList(QDir::Files);
        if (!c.shown) {
            EXPECT_TRUE(view.image().isNull());
            EXPECT_TRUE(files.isEmpty());
            continue;
        }
        EXPECT_EQ(view.image().size(), *c.shown);
        if (c.name == std::string("a CMYK poster") || c.name == std::string("a progressive poster")) {
            const QColor colour = view.image().pixelColor(300, 450);
            EXPECT_NEAR(colour.red(), 200, 4);
            EXPECT_NEAR(colour.green(), 40, 4);
            EXPECT_NEAR(colour.blue(), 90, 4);
        }
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(static_cast<std::size_t>(files[0].size()), c.stored ? c.stored : c.bytes.size());
    }
}

// The disk cache holds its bound while it fills, not only when it starts: files left there
// before (older than anything shown now) go first, then the oldest pictures, so that after 60
// pictures of about 1 MiB under a bound of 8 MiB the newest are kept, read back without a
// download, and the first ones are downloaded again.
TEST_F(ImageLoaderTest, TheDiskCacheKeepsItsBoundWhileItFills) {
    constexpr std::uint64_t bound = std::uint64_t{8} << 20;
    const std::filesystem::path folder = dir.path().toStdString();
    for (int i = 0; i < 12; ++i) {
        const std::filesystem::path left = folder / ("left-" + std::to_string(i));
        std::ofstream(left) << std::string(std::size_t{1} << 20, 'x');
        std::filesystem::last_write_time(left, std::filesystem::file_time_type::clock::now() - std::chrono::hours(100 - i));
    }
    loader.setDiskCacheLimit(bound);
    auto folderBytes = [&folder] {
        std::uint64_t total = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) total += entry.file_size();
        return total;
    };
    QImage picture(600, 600, QImage::Format_RGB32);
    picture.fill(QColor(30, 60, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG", 100));  // stored, not compressed: about 1 MiB
    ASSERT_GT(bytes.size(), 1000000);
    auto show = [&](int i) {
        ui::ImageView view(ui::Rect(0, 0, 100, 100));
        std::optional<bool> shown;
        loader.setImage(view, server.url() + "/large-" + std::to_string(i) + ".png", {}, [&](bool ok) { shown = ok; });
        EXPECT_TRUE(testkit::waitUntil([&] { return shown.has_value(); }));
        return shown.value_or(false);
    };
    for (int i = 0; i < 60; ++i) {
        server.text("GET", "/large-" + std::to_string(i) + ".png", bytes.toStdString(), "image/png");
        ASSERT_TRUE(show(i)) << i;
        ASSERT_LE(folderBytes(), bound) << "after picture " << i;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "left-11"));
    EXPECT_GT(folderBytes(), bound - 2 * static_cast<std::uint64_t>(bytes.size()));
    loader.clearMemoryCache();
    const std::size_t fetched = loader.fetchCount();
    ASSERT_TRUE(show(59));  // the newest: from disk
    EXPECT_EQ(loader.fetchCount(), fetched);
    ASSERT_TRUE(show(0));  // the oldest: downloaded again
    EXPECT_EQ(loader.fetchCount(), fetched + 1);
}

// The disk cache's bound is a setting in whole MiB, 256 unless set.
TEST(ImageCacheSetting, WholeMebibytesElseTheDefault) {
    const std::pair<const char*, std::uint64_t> cases[] = {{nullptr, 256}, {"3", 3}, {"0", 256}, {"-4", 256}, {"12x", 256}};
    for (const auto& [text, mebibytes] : cases) {
        SCOPED_TRACE(text ? text : "(not set)");
        if (text) setenv("TREVANTO_IMAGE_CACHE_MIB", text, 1);
        else unsetenv("TREVANTO_IMAGE_CACHE_MIB");
        EXPECT_EQ(ui::ImageLoader().diskCacheLimit(), mebibytes << 20);
    }
    unsetenv("TREVANTO_IMAGE_CACHE_MIB");
}
