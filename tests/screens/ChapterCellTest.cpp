// The episode cell: its texts and seen state, its image (also when a reused cell had
// another's), play and download through the episodes screen, and the seen toggle against the
// fake site: taken, refused or unanswered (mark and cell put back, the common error alert),
// and refused to the guest.

#include "DebugLines.h"
#include "EpisodesFixture.h"
#include "UserInput.h"
#include "model/MyMedia.h"
#include "site/SeasonsPage.h"

#include "platform/foundation/Settings.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "screens/AudioLanguageSheet.h"
#include "screens/CapitulosCell.h"
#include "screens/ChapterCell.h"

#include <QBuffer>
#include <QImage>

using namespace episodes_test;
using namespace std::chrono_literals;

namespace {

std::string pngBytes() {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace

class ChapterCellTest : public EpisodesTest {
protected:
    // The grid's cell for episode `item` of the first season.
    ChapterCell* cellAt(ChapterView& screen, int item) {
        return dynamic_cast<ChapterCell*>(screen.chapterCollectionView->cellForItem({0, item}));
    }
    static bool showsSeen(ChapterCell& cell) {
        return !cell.seenBackground->isHidden() && cell.seenUnseen->image() == ui::imageNamed("seen");
    }
    static bool showsUnseen(ChapterCell& cell) {
        return cell.seenBackground->isHidden() && cell.seenUnseen->image() == ui::imageNamed("unseen");
    }
    static std::shared_ptr<ui::AlertView> alertTitled(const std::string& title) {
        for (const auto& alert : ui::AlertView::visibleAlerts())
            if (alert->title() == title) return alert;
        return nullptr;
    }
};

TEST_F(ChapterCellTest, TextsAndSeenStateOfAnEpisode) {
    auto* screen = show<ChapterView>(storeSeries("c1", {{1, {4, 5}, {5}}}));
    write([&] {
        auto pilot = episode("c1-1-4");
        pilot->setNombre("Pilot");
        pilot->setNumeroEnlaces("12");
        pilot->setFecha("");
    });
    screen->chapterCollectionView->reloadData();
    auto* pilot = cellAt(*screen, 0);
    ASSERT_NE(pilot, nullptr);
    EXPECT_EQ(pilot->name->text(), "E4 - Pilot");
    EXPECT_EQ(pilot->links->text(), "12 enlaces");
    EXPECT_EQ(pilot->aired->text(), "Emisi\u00f3n: ");
    EXPECT_EQ(pilot->sinopsis->text(), "Sinopsis del episodio 4.");
    EXPECT_TRUE(showsUnseen(*pilot));
    auto* seen = cellAt(*screen, 1);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->aired->text(), "Emisi\u00f3n: 05/05/2014");
    EXPECT_TRUE(showsSeen(*seen));
}

TEST_F(ChapterCellTest, AnEpisodeWithoutImageShowsNoneEvenAfterAnotherEpisodesImage) {
    site->serveText("/img/c2-[0-9]+\\.png", pngBytes());
    auto* screen = show<ChapterView>(storeSeries("c2", {{1, {1, 2}}}));
    auto withImage = episode("c2-1-1");
    write([&] { withImage->setImage(site->url() + "/img/c2-1.png"); });
    ChapterCell cell(ui::Rect(0, 0, 355, 150));
    cell.configure(withImage);
    ASSERT_TRUE(testkit::waitUntil([&] { return !cell.chapterImage->image().isNull(); }));

    // Shown, then reused for an episode without image.
    cell.configure(episode("c2-1-2"));
    EXPECT_TRUE(cell.chapterImage->image().isNull());

    // A load still on its way when the cell is reused does not land on it either.
    write([&] { withImage->setImage(site->url() + "/img/c2-2.png"); });
    site->pages().close();
    cell.configure(withImage);
    cell.configure(episode("c2-1-2"));
    site->pages().open();
    testkit::pumpFor(400ms);
    EXPECT_TRUE(cell.chapterImage->image().isNull());
    (void)screen;
}

TEST_F(ChapterCellTest, TheSeenToggleMarksAtOnceAndTheSiteHearsIt) {
    auto* screen = show<ChapterView>(storeSeries("c3", {{1, {1}}}));
    auto* cell = cellAt(*screen, 0);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(showsUnseen(*cell));

    const testkit::DebugLinesOn debugLines;  // the line is a debug line
    testing::internal::CaptureStderr();
    cell->seenUnseen->sendActions(ui::ControlEvent::touchUpInside);
    // At once, before the site answers.
    EXPECT_TRUE(showsSeen(*cell));
    EXPECT_TRUE(episode("c3-1-1")->visto());
    ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/set/episode/c3-1-1/seen").size() == 1; }));
    testkit::pumpFor(100ms);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Actualizado a visto"), std::string::npos);
    EXPECT_TRUE(episode("c3-1-1")->visto());
    EXPECT_TRUE(showsSeen(*cell));

    // The next tap reads the stored flag anew: unseen.
    cell->seenUnseen->sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_TRUE(showsUnseen(*cell));
    EXPECT_FALSE(episode("c3-1-1")->visto());
    ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/set/episode/c3-1-1/unseen").size() == 1; }));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// By keyboard: the mark redraws the grid (the continue position moves on), and the focus stays
// on the eye pressed, in whichever cell now shows its episode, at one column and at two; a
// second Return takes back the same episode's mark, never another's.
TEST_F(ChapterCellTest, TheSeenTogglePressedByKeyboardKeepsTheFocusOnItsEpisode) {
    for (double width : {375.0, 1024.0}) {
        SCOPED_TRACE(width);
        const std::string id = "kf" + std::to_string(static_cast<int>(width));
        window->resize(static_cast<int>(width), 768);
        auto title = storeSeries(id, {{1, {1, 2, 3, 4, 5, 6}}});
        // Opened from its details screen: the title the user is on.
        MyMedia::shared().mediaActual = title;
        auto* screen = show<ChapterView>(title);
        ChapterCell* cell = cellAt(*screen, 0);
        ASSERT_NE(cell, nullptr);
        cell->seenUnseen->setFocus(Qt::TabFocusReason);
        const std::string pressed = id + "-1-1";
        const std::pair<const char*, bool> marks[] = {{"/seen", true}, {"/unseen", false}};
        for (const auto& [word, seen] : marks) {
            SCOPED_TRACE(word);
            testkit::keyClick(*window, Qt::Key_Return);
            ASSERT_TRUE(testkit::waitUntil([&, word = word] {
                return site->requestsTo("/set/episode/" + pressed + word).size() == 1;
            }));
            testkit::pumpFor(100ms);
            ASSERT_TRUE(testkit::mainQueuePassed());
            EXPECT_EQ(episode(pressed)->visto(), seen);
            ChapterCell* now = cellAt(*screen, 0);
            ASSERT_NE(now, nullptr);
            EXPECT_EQ(window->focusWidget(), now->seenUnseen.data());
            EXPECT_EQ(window->focusRing()->target(), now->seenUnseen.data());
            EXPECT_EQ(showsSeen(*now), seen);
        }
        for (int n : {2, 3, 4, 5, 6}) EXPECT_FALSE(episode(id + "-1-" + std::to_string(n))->visto()) << n;
        MyMedia::shared().mediaActual = nullptr;
        site::recordCurrentSeasonEpisode(id, std::nullopt);
    }
}

// A resize of the window while the ring is on an episode's eye: the focus and the ring stay on
// that eye, in whichever cell shows its episode in the new layout, which shows it; Return then
// marks that episode, and no other episode's sheet opens. Both ways between two columns and one.
TEST_F(ChapterCellTest, AResizeKeepsTheFocusOnTheEyeOfTheSameEpisode) {
    struct Case {
        const char* name;
        QSize from, to;
        int item;
    };
    const Case cases[] = {
        {"two columns to one", {1024, 768}, {375, 667}, 9},
        {"one column to two", {375, 667}, {1024, 768}, 9},
        {"two columns to a short one", {1024, 768}, {320, 400}, 3},
        {"a short one to one column", {320, 400}, {375, 667}, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "rs" + std::to_string(n++);
        window->resize(c.from);
        auto* screen = show<ChapterView>(storeSeries(id, {{1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}}}));
        ASSERT_TRUE(testkit::mainQueuePassed());
        ui::CollectionView& grid = *screen->chapterCollectionView;
        grid.scrollToItem({0, c.item}, ui::ScrollPosition::centeredVertically, false);
        ChapterCell* cell = cellAt(*screen, c.item);
        ASSERT_NE(cell, nullptr);
        cell->seenUnseen->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(window->focusRing()->target(), cell->seenUnseen.data());

        window->resize(c.to);
        testkit::pumpFor(50ms);
        ASSERT_TRUE(testkit::mainQueuePassed());
        ASSERT_EQ(screen->view()->width(), c.to.width());
        ChapterCell* now = cellAt(*screen, c.item);
        ASSERT_NE(now, nullptr) << "the episode's cell is no longer shown";
        EXPECT_EQ(window->focusWidget(), now->seenUnseen.data());
        EXPECT_EQ(window->focusRing()->target(), now->seenUnseen.data());
        // In view: the eye within the grid's visible area.
        const QRect eye = QRect(now->seenUnseen->mapTo(&grid, QPoint(0, 0)), now->seenUnseen->size());
        EXPECT_TRUE(grid.rect().contains(eye)) << "the eye is scrolled out of view";

        const std::string pressed = id + "-1-" + std::to_string(c.item + 1);
        testkit::keyClick(*window, Qt::Key_Return);
        ASSERT_TRUE(testkit::waitUntil([&] { return site->requestsTo("/set/episode/" + pressed + "/seen").size() == 1; }));
        EXPECT_EQ(sheetOn(*screen), nullptr);
        for (int e = 1; e <= 14; ++e)
            EXPECT_EQ(episode(id + "-1-" + std::to_string(e))->visto(), e == c.item + 1) << e;
        testkit::pumpFor(100ms);
    }
}

TEST_F(ChapterCellTest, AMarkTheSiteRefusesOrLeavesUnansweredIsPutBackWithTheErrorAlert) {
    for (const char* failure : {"refused", "unanswered"}) {
        SCOPED_TRACE(failure);
        const std::string id = std::string("c4") + failure[0];
        auto* screen = show<ChapterView>(storeSeries(id, {{1, {1}}}));
        auto* cell = cellAt(*screen, 0);
        ASSERT_NE(cell, nullptr);
        if (failure[0] == 'r')
            site->setMarkingStatus(500);
        else
            site->setDown(true);

        cell->seenUnseen->sendActions(ui::ControlEvent::touchUpInside);
        EXPECT_TRUE(showsSeen(*cell));
        const std::string key = id + "-1-1";
        ASSERT_TRUE(testkit::waitUntil([&] { return alertTitled("Error") != nullptr; }));
        auto alert = alertTitled("Error");
        EXPECT_EQ(alert->subtitle(), "Ha ocurrido un error; por favor, int\u00e9ntalo de nuevo m\u00e1s tarde");
        EXPECT_FALSE(episode(key)->visto());
        EXPECT_TRUE(showsUnseen(*cell));
        alert->pressButton("\u00a1De acuerdo!");
        ASSERT_TRUE(testkit::waitUntil([] { return alertTitled("Error") == nullptr; }));
        site->setDown(false);
        site->reset();
    }
}

TEST_F(ChapterCellTest, TheGuestGetsAnAlertAndNoMarkButStillTheSheet) {
    UserDefaults::standard().set("user", settings::guestUser.value());
    auto* screen = show<ChapterView>(storeSeries("c5", {{1, {1}}}));
    auto* cell = cellAt(*screen, 0);
    ASSERT_NE(cell, nullptr);
    cell->seenUnseen->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_TRUE(testkit::waitUntil([] { return alertTitled("\u00a1Ey!") != nullptr; }));
    auto alert = alertTitled("\u00a1Ey!");
    EXPECT_EQ(alert->subtitle(),
              "Est\u00e1s en modo invitado, para usar esta funcionalidad \u00a1debes crearte una cuenta!");
    EXPECT_TRUE(alert->pressButton("Entendido"));
    testkit::pumpFor(100ms);
    EXPECT_TRUE(site->requestsTo("/set/episode").empty());
    EXPECT_FALSE(episode("c5-1-1")->visto());
    EXPECT_TRUE(showsUnseen(*cell));

    cell->play->sendActions(ui::ControlEvent::touchUpInside);
    ASSERT_NE(sheetOn(*screen), nullptr);
    ASSERT_NE(screen->actualChapter, nullptr);
    EXPECT_EQ(screen->actualChapter->id(), "c5-1-1");
}

TEST_F(ChapterCellTest, DownloadFromACellOffersTheSheetAndAllLinksOpenTheLinksScreen) {
    auto title = storeSeries("c6", {{1, {1, 2}}});
    write([&] {
        episode("c6-1-2")->enlaces().append(
            Enlace::initFromScrape("openload", "ana", "HD", "Buena", "Espa\u00f1ol", "", site->url() + "/aportes/ver/6"));
    });
    auto* screen = show<ChapterView>(title);
    auto* cell = cellAt(*screen, 1);
    ASSERT_NE(cell, nullptr);
    cell->download->sendActions(ui::ControlEvent::touchUpInside);
    auto* sheet = sheetOn(*screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->alertTitle(), "Audio");
    ASSERT_NE(screen->actualChapter, nullptr);
    EXPECT_EQ(screen->actualChapter->id(), "c6-1-2");
    sheet->pressAction(kAllLinksChoice);
    ASSERT_TRUE(testkit::waitUntil([&] { return linksScreen() != nullptr; }));
    EXPECT_EQ(linksScreen()->finalMedia->id(), "c6");
}

// The series' marks were never read for this account (signed out and in again, its page not
// read since) and nothing of it is stored seen: an episode stored unseen is not known to be
// unseen, in the episodes grid and in the seasons table alike. Read for the account, or with a
// mark stored seen, the same episode is "No visto".
TEST_F(ChapterCellTest, AMarkNotReadForTheAccountShowsAsNotKnown) {
    struct Case {
        const char* what;
        std::set<int> seen;
        bool read;
        bool known;
    };
    const Case cases[] = {
        {"never read, nothing seen", {}, false, false},
        {"read for the account", {}, true, true},
        {"never read, one episode stored seen", {2}, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = std::string("k").append(std::to_string(++n));
        auto series = storeSeries(id, {{1, {1, 2}, c.seen}}, c.read);
        auto* screen = show<ChapterView>(series);
        ASSERT_NE(screen, nullptr);
        ChapterCell* first = nullptr;
        ASSERT_TRUE(testkit::waitUntil([&] { return (first = cellAt(*screen, 0)) != nullptr; }));
        EXPECT_TRUE(showsUnseen(*first));
        EXPECT_EQ(first->seenUnseen->alpha() == 1.0, c.known);
        EXPECT_EQ(first->seenUnseen->accessibleInfo().name == kUnknownSeenText, !c.known);

        auto* table = show<TemporadasYcapitulos>(series);
        ASSERT_NE(table, nullptr);
        auto* row = dynamic_cast<CapitulosCell*>(table->tableView->cellForRow({0, 0}));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->status->text(), c.known ? "No visto" : kUnknownSeenText);
    }
}
