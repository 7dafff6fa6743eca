// The "Audio" sheet as the details screen of a film shows it: what each choice starts on the
// film's stored links, the full list of links through segue "toEnlaces", and "Cancelar".

#include "DatabaseTest.h"
#include "EventLoop.h"
#include "UserInput.h"

#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/Window.h"
#include "screens/AudioLanguageSheet.h"
#include "screens/DetailsViewController.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace std::chrono_literals;

namespace {

// The details screen with its link chains stopped at the start: it records which candidates
// each one-click request would try, in order.
class RecordingDetails : public DetailsViewController {
public:
    // One request the screen started: kind is "play" or "download" after the override that ran,
    // and hrefs are the candidates from the given index to the end of the list, in list order.
    struct Start {
        std::string kind;
        std::vector<std::string> hrefs;
    };
    // Appended in call order and never cleared by the screen itself. Each test clears it before
    // opening a sheet, so starts[0] is the request of the choice just made.
    std::vector<Start> starts;

    // Both overrides only record, so no link is tried and nothing is played or downloaded while
    // the tests run.
    void tryEnlaceToPlay(const resolution::Candidates& list, std::size_t index) override { record("play", list, index); }
    void tryEnlaceToDownload(const resolution::Candidates& list, std::size_t index) override {
        record("download", list, index);
    }

private:
    // Copies the href of each candidate from index to the end. For a list of three with index 1,
    // hrefs holds items 1 and 2. An index equal to the size gives an empty hrefs, but the entry is
    // still recorded.
    void record(const std::string& kind, const resolution::Candidates& list, std::size_t index) {
        Start start{kind, {}};
        for (std::size_t i = index; i < list.size(); ++i) start.hrefs.push_back(list[i]->href());
        starts.push_back(std::move(start));
    }
};

class DetailsLanguageSheetTest : public DatabaseTest {
protected:
    // The artwork services point at a local address before the database setup runs, so any lookup
    // the details screen starts goes nowhere.
    void SetUp() override {
        setenv("TREVANTO_TMDB_API_URL", "http://127.0.0.1:9", 1);
        setenv("TREVANTO_FANART_API_URL", "http://127.0.0.1:9", 1);
        DatabaseTest::SetUp();
        // The storyboard comes from a fixed name, so its scenes and segues can outlive a test.
        // Clearing it here and in TearDown leaves only this test's registrations.
        board.clear();
        // "details" must build a RecordingDetails: show() instantiates it with that type and fails
        // the test if the result is null.
        board.registerScene("details", [] { return std::make_unique<RecordingDetails>(); });
        board.registerScene("Enlaces", [] { return std::make_unique<MediaManager>(); });
        // The segue handler keeps the film the links screen was given, or nullptr if the
        // destination is not a MediaManager. The destination is then dropped, so the links screen
        // is never presented.
        board.registerSegue("details", "toEnlaces", "Enlaces",
                            [this](ui::ViewController&, std::unique_ptr<ui::ViewController> destination) {
                                auto* links = dynamic_cast<MediaManager*>(destination.get());
                                enlacesOpenedWith.push_back(links ? links->finalMedia : nullptr);
                            });
    }
    void TearDown() override { board.clear(); }

    // A film whose details hold links in three audio languages on the two hosts the choice
    // keeps, and one on another host.
    std::shared_ptr<Media> storeFilm() {
        // The film takes its links from the details set in storeFilm.
        auto film = Media::initFromScrape("f1", "Cadena perpetua", "1994", "", "9", "");
        auto details = MediaDetails::initFromScrape("", "", "", "", "", "", "", false, "");
        details->setId("f1");
        // Going by the cases below, "/l/vo-en" (English subtitles) and "/l/otro" (the third host)
        // are never candidates of any choice. VOSE's two links are expected with the 1080 one
        // first, the reverse of their stored order.
        std::vector<std::shared_ptr<Enlace>> links{
            Enlace::initFromScrape("powvideo", "u", "Hd 720", "", "english", "spanish", "/l/vose-720"),
            Enlace::initFromScrape("openload", "u", "Hd 1080", "", "english", "spanish", "/l/vose-1080"),
            Enlace::initFromScrape("openload", "u", "Hd 1080", "", "english", "english", "/l/vo-en"),
            Enlace::initFromScrape("openload", "u", "RIP", "", "latino", "", "/l/latino"),
            Enlace::initFromScrape("powvideo", "u", "Hd 1080", "", "spanish", "", "/l/castellano"),
            Enlace::initFromScrape("otrohost", "u", "Hd 1080", "", "spanish", "", "/l/otro"),
        };
        // Everything is added inside one write before the links are appended and the details are
        // attached to the film.
        write([&] {
            database->add(film);
            database->add(details);
            for (const auto& link : links) database->add(link);
            details->enlaces().append(links);
            film->setMediaDetails(details);
        });
        return film;
    }

    // finalMedia is set before the window takes the screen. The returned raw pointer stays usable
    // while the window keeps the screen as its root.
    RecordingDetails* show(const std::shared_ptr<Media>& film) {
        auto screen = board.instantiate<RecordingDetails>("details");
        EXPECT_NE(screen, nullptr);
        if (!screen) return nullptr;
        screen->finalMedia = film;
        auto* shown = screen.get();
        window.setRootViewController(std::move(screen));
        window.makeKeyAndVisible();
        return shown;
    }

    // The sheet the screen has on screen, once its presentation has finished.
    static ui::AlertController* sheetOf(RecordingDetails& screen) {
        // Waits up to a second and ignores the result. If presentation never ends, the cast below
        // may still yield the half-presented controller or null.
        testkit::waitUntil([&] { return !screen.isBeingPresented(); }, 1s);
        return dynamic_cast<ui::AlertController*>(screen.presentedViewController());
    }

    ui::Storyboard& board = ui::Storyboard::named("DetailsLanguageSheetTest");
    ui::Window window{ui::Rect(0, 0, 375, 667)};
    // One entry for each run of the "toEnlaces" segue, holding the film the links screen received.
    std::vector<std::shared_ptr<Media>> enlacesOpenedWith;
};

TEST_F(DetailsLanguageSheetTest, EachLanguageStartsThePlayOfTheFilmsLinksInThatLanguage) {
    struct Case {
        std::string choice;
        std::vector<std::string> candidates;
    };
    // Each case pairs a sheet choice with the hrefs its play request must try, in order.
    const std::vector<Case> cases{
        {"VOSE", {"/l/vose-1080", "/l/vose-720"}},
        {"LATINO", {"/l/latino"}},
        {"CASTELLANO", {"/l/castellano"}},
    };
    auto film = storeFilm();
    auto* screen = show(film);
    ASSERT_NE(screen, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        // Cleared before each choice so starts[0] and the size check refer to this choice alone.
        screen->starts.clear();
        // On a film, this action opens the Audio sheet for playing, as the "play" kind checked
        // below shows.
        screen->ShowTemporadasOrEnalcesAction();
        auto* sheet = sheetOf(*screen);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->alertTitle(), "Audio");
        EXPECT_EQ(sheet->popoverSourceView(), screen->view());
        ASSERT_TRUE(sheet->pressAction(c.choice));
        // The request may start after the press returns, so the test waits for it instead of
        // reading starts at once.
        ASSERT_TRUE(testkit::waitUntil([&] { return !screen->starts.empty(); }));
        ASSERT_EQ(screen->starts.size(), 1u);
        EXPECT_EQ(screen->starts[0].kind, "play");
        EXPECT_EQ(screen->starts[0].hrefs, c.candidates);
        // A film has no current episode, so the play chain runs with none set.
        EXPECT_EQ(screen->actualChapter, nullptr);
        // The sheet must be gone before the next case asks for another one; the last test shows
        // that a sheet asked for while one is up is dropped.
        ASSERT_TRUE(testkit::waitUntil([&] { return screen->presentedViewController() == nullptr; }));
    }
    // No language choice takes the segue to the links screen.
    EXPECT_TRUE(enlacesOpenedWith.empty());
}

TEST_F(DetailsLanguageSheetTest, TheDownloadSheetStartsDownloadsAndAllLinksOpensTheLinksScreen) {
    auto film = storeFilm();
    auto* screen = show(film);
    ASSERT_NE(screen, nullptr);

    // Opens the same sheet for downloading; the choices are the same, only the kind of request
    // differs.
    showAudioLanguageSheet(*screen, OneClickAction::download);
    auto* sheet = sheetOf(*screen);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->pressAction("LATINO"));
    ASSERT_TRUE(testkit::waitUntil([&] { return !screen->starts.empty(); }));
    EXPECT_EQ(screen->starts[0].kind, "download");
    // LATINO finds one stored link, so the chain starts with a single candidate.
    EXPECT_EQ(screen->starts[0].hrefs, std::vector<std::string>{"/l/latino"});
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->presentedViewController() == nullptr; }));

    // Every link: no choice runs, the links screen opens on the film (play and download alike).
    for (auto action : {OneClickAction::play, OneClickAction::download}) {
        screen->starts.clear();
        enlacesOpenedWith.clear();
        showAudioLanguageSheet(*screen, action);
        sheet = sheetOf(*screen);
        ASSERT_NE(sheet, nullptr);
        // The all-links choice takes the segue for both play and download sheets.
        ASSERT_TRUE(sheet->pressAction("TODOS LOS ENLACES - VER/DESCARGAR"));
        ASSERT_TRUE(testkit::waitUntil([&] { return !enlacesOpenedWith.empty(); }));
        ASSERT_EQ(enlacesOpenedWith.size(), 1u);
        // The links screen gets the very film shown, the same shared object and not a copy.
        EXPECT_EQ(enlacesOpenedWith[0], film);
        // Choosing all links starts no play or download chain.
        EXPECT_TRUE(screen->starts.empty());
        ASSERT_TRUE(testkit::waitUntil([&] { return screen->presentedViewController() == nullptr; }));
    }
}

TEST_F(DetailsLanguageSheetTest, CancelarOnlyClosesTheSheet) {
    auto film = storeFilm();
    auto* screen = show(film);
    ASSERT_NE(screen, nullptr);
    for (auto action : {OneClickAction::play, OneClickAction::download}) {
        showAudioLanguageSheet(*screen, action);
        auto* sheet = sheetOf(*screen);
        ASSERT_NE(sheet, nullptr);
        // Cancelar only dismisses the sheet; the loop checks this for both kinds of sheet.
        ASSERT_TRUE(sheet->pressAction("Cancelar"));
        ASSERT_TRUE(testkit::waitUntil([&] { return screen->presentedViewController() == nullptr; }));
    }
    // Gives any late work 200 ms to show up before checking that nothing was started or opened.
    testkit::pumpFor(200ms);
    EXPECT_TRUE(screen->starts.empty());
    EXPECT_TRUE(enlacesOpenedWith.empty());
    // No view tagged 99 was left on the screen's view after cancelling.
    EXPECT_EQ(screen->view()->viewWithTag(99), nullptr);
}

// By keyboard the sheet opens with its first language marked: Return chooses it, Down moves the
// mark to the next one.
TEST_F(DetailsLanguageSheetTest, TheSheetOpensWithItsFirstLanguageMarked) {
    auto film = storeFilm();
    auto* screen = show(film);
    ASSERT_NE(screen, nullptr);
    // With no key, Return picks the first choice, VOSE, whose first candidate is "/l/vose-1080".
    // With one Down, Return picks LATINO, whose only candidate is "/l/latino".
    const std::pair<std::vector<Qt::Key>, const char*> cases[] = {{{}, "/l/vose-1080"}, {{Qt::Key_Down}, "/l/latino"}};
    for (const auto& [keys, chosen] : cases) {
        SCOPED_TRACE(chosen);
        screen->starts.clear();
        showAudioLanguageSheet(*screen, OneClickAction::play);
        auto* sheet = sheetOf(*screen);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->preferredAction().has_value());
        // The first action, index 0, is the preferred one, which is what Return acts on when no
        // key has moved the mark.
        EXPECT_EQ(*sheet->preferredAction(), 0u);
        // Keys go to the window, reaching the sheet as keyboard input would.
        for (Qt::Key key : keys) testkit::keyClick(window, key);
        testkit::keyClick(window, Qt::Key_Return);
        // Both conditions must hold: the sheet is dismissed and the chain has started.
        ASSERT_TRUE(testkit::waitUntil([&] { return screen->presentedViewController() == nullptr && !screen->starts.empty(); }));
        // Only the first candidate is compared; it is enough to tell which choice Return took.
        EXPECT_EQ(screen->starts.front().hrefs.front(), chosen);
    }
}

// A second ask while the first sheet is coming in (two fast clicks) is refused by the layer:
// the screen never touches the refused sheet, and the first one stays, dark as ever.
TEST_F(DetailsLanguageSheetTest, ASecondSheetAskedWhileTheFirstIsUpIsDroppedSafely) {
    auto film = storeFilm();
    auto* screen = show(film);
    ASSERT_NE(screen, nullptr);
    showAudioLanguageSheet(*screen, OneClickAction::play);
    // Read right after the call, while the first sheet is still coming in, so a later ask lands
    // during its presentation.
    auto* first = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_NE(first, nullptr);
    // Two more asks, one for each kind, both while the first sheet is still being presented.
    showAudioLanguageSheet(*screen, OneClickAction::download);
    showAudioLanguageSheet(*screen, OneClickAction::play);
    // Gives a refused sheet 50 ms in which it could have wrongly taken the first one's place.
    testkit::pumpFor(50ms);
    // Once presentation ends, the sheet on screen is still the first one.
    EXPECT_EQ(sheetOf(*screen), first);
    ASSERT_TRUE(first->pressAction("Cancelar"));
    ASSERT_TRUE(testkit::waitUntil([&] { return screen->presentedViewController() == nullptr; }));
    // Cancelling the surviving sheet starts nothing, not even from the two refused asks.
    EXPECT_TRUE(screen->starts.empty());
}

}  // namespace
