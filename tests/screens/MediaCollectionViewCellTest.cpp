#include "DatabaseTest.h"
#include "EventLoop.h"
#include "model/Media.h"
#include "platform/ui/controls/ImageLoader.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "screens/MediaCollectionViewCell.h"

#include <QBuffer>
#include <QFontMetricsF>

#include <cmath>

#include <gtest/gtest.h>

#include <map>

namespace {

// Hands out posters only when the test says so, in any order.
class HeldPosters : public ui::ImageFetcher {
public:
    void fetch(const std::string& url, std::function<void(std::optional<QByteArray>)> completion) override {
        waiting[url] = std::move(completion);
    }
    void deliver(const std::string& url, QColor colour) {
        QImage image(4, 6, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        auto completion = std::move(waiting.at(url));
        waiting.erase(url);
        completion(bytes);
    }
    void fail(const std::string& url) {
        auto completion = std::move(waiting.at(url));
        waiting.erase(url);
        completion(std::nullopt);
    }
    std::map<std::string, std::function<void(std::optional<QByteArray>)>> waiting;
};

class GridCellTest : public ::testing::Test {
protected:
    void SetUp() override {
        posters = std::make_shared<HeldPosters>();
        auto& loader = ui::ImageLoader::shared();
        previousFetcher = loader.fetcher();
        loader.setFetcher(posters);
        loader.clearMemoryCache();
        loader.clearDiskCache();
    }
    // The loader is shared by the whole program: the screens tested after this one download
    // their pictures over the network again, and no address is left waiting for an answer
    // that would never come.
    void TearDown() override {
        while (!posters->waiting.empty()) posters->fail(posters->waiting.begin()->first);
        testkit::pumpFor(std::chrono::milliseconds(20));
        ui::ImageLoader::shared().setFetcher(previousFetcher);
    }

    static std::shared_ptr<Media> title(const std::string& poster, const std::string& rating = "7.5") {
        return Media::initFromScrape("m1", "El título", "1999", poster, rating, "");
    }
    static QRgb centre(const ui::ImageView& view) {
        return view.image().pixel(view.image().width() / 2, view.image().height() / 2);
    }

    std::shared_ptr<HeldPosters> posters;
    std::shared_ptr<ui::ImageFetcher> previousFetcher;
    MediaCollectionViewCell cell{ui::Rect(0, 0, 108, 216)};
};

TEST_F(GridCellTest, ShowsTheTextsAsStoredOverARoundedPosterArea) {
    const std::pair<std::string, std::string> ratings[] = {{"7.5", "7.5"}, {"8.25", "8.25"}, {"", ""}, {"sin nota", "sin nota"}};
    for (const auto& [stored, shown] : ratings) {
        cell.configure(*title("", stored));
        EXPECT_EQ(cell.rating->text(), shown);
    }
    EXPECT_EQ(cell.title->text(), "El título");
    EXPECT_EQ(cell.year->text(), "1999");
    EXPECT_TRUE(cell.bgImage->image().isNull());
    EXPECT_TRUE(cell.bgImage->clipsToBounds());
    EXPECT_EQ(cell.bgImage->layer().cornerRadius(), 5);
    EXPECT_TRUE(posters->waiting.empty());  // no address, no download
}

TEST_F(GridCellTest, AReusedCellShowsOnlyThePosterAskedForLast) {
    cell.configure(*title("http://127.0.0.1:1/a.png"));
    cell.configure(*title("http://127.0.0.1:1/b.png"));
    ASSERT_TRUE(testkit::waitUntil([&] { return posters->waiting.size() == 2; }));
    posters->deliver("http://127.0.0.1:1/b.png", Qt::blue);
    ASSERT_TRUE(testkit::waitUntil([&] { return !cell.bgImage->image().isNull(); }));
    EXPECT_EQ(centre(*cell.bgImage), QColor(Qt::blue).rgb());
    posters->deliver("http://127.0.0.1:1/a.png", Qt::red);  // late answer of the former title
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(centre(*cell.bgImage), QColor(Qt::blue).rgb());
}

TEST_F(GridCellTest, ATitleWithoutPosterKeepsAnEarlierDownloadOffTheCell) {
    cell.configure(*title("http://127.0.0.1:1/slow.png"));
    ASSERT_TRUE(testkit::waitUntil([&] { return posters->waiting.size() == 1; }));
    cell.configure(*title(""));
    posters->deliver("http://127.0.0.1:1/slow.png", Qt::red);
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(cell.bgImage->image().isNull());
}

TEST_F(GridCellTest, APosterThatFailsLeavesThePosterAreaEmpty) {
    cell.configure(*title("http://127.0.0.1:1/shown.png"));
    ASSERT_TRUE(testkit::waitUntil([&] { return posters->waiting.size() == 1; }));
    posters->deliver("http://127.0.0.1:1/shown.png", Qt::green);
    ASSERT_TRUE(testkit::waitUntil([&] { return !cell.bgImage->image().isNull(); }));
    cell.configure(*title("http://127.0.0.1:1/broken.png"));
    EXPECT_TRUE(cell.bgImage->image().isNull());  // cleared at once
    ASSERT_TRUE(testkit::waitUntil([&] { return posters->waiting.count("http://127.0.0.1:1/broken.png") == 1; }));
    posters->fail("http://127.0.0.1:1/broken.png");
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(cell.bgImage->image().isNull());
}

}  // namespace

// The title shows whole lines only, whatever the cell's size: as many as its room holds (up to
// two), at least one under a poster that gives up its foot in the smallest cells of a short
// window, so no line is cut through its accents ("Después de la ciudad" at 320 x 400).
TEST_F(GridCellTest, TheTitleShowsOnlyWholeLinesUnderThePoster) {
    struct Case {
        double width, height;
        int lines;
        bool posterKeepsItsShape;
    };
    const Case cases[] = {
        {108, 216, 2, true},  // the phone's grid
        {119, 238, 2, true},  // a wide window's grid
        {80, 160, 1, true},   // a 320 x 400 window: room for one line only
        {56, 112, 1, false},  // smaller still: the poster gives its foot to the line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        MediaCollectionViewCell sized{ui::Rect(0, 0, c.width, c.height)};
        sized.configure(*Media::initFromScrape("m2", "Despu\u00e9s de la ciudad", "2001", "", "7", ""));
        sized.layoutSubviews();
        const double line = std::ceil(QFontMetricsF(sized.title->font()).lineSpacing());
        const ui::Rect frame = sized.title->frame();
        EXPECT_EQ(sized.title->numberOfLines(), c.lines);
        EXPECT_GE(frame.height(), c.lines * line);
        EXPECT_GE(frame.top(), sized.bgImage->frame().bottom());
        EXPECT_LE(frame.bottom(), sized.rating->frame().top());
        EXPECT_EQ(sized.bgImage->frame().height() == c.width * 1.5, c.posterKeepsItsShape);
    }
}
