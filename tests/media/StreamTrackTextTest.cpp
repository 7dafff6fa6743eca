// What a stream says of its tracks reaches the menus and notes bounded and filtered: no
// control characters or escape sequences, nothing that turns the text's direction, no title
// longer than the menu can hold, and the tracks menu no wider than the window.

#include "EventLoop.h"
#include "TestFiles.h"

#include "platform/media/player/Player.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/media/player/StreamText.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controllers/Window.h"

#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using media::MediaTrack;
using media::Player;
using media::PlayerViewController;
using testkit::waitUntil;

namespace {

// Whether `text` holds a control character or a mark that turns the text's direction.
bool holdsHostileCharacters(const std::string& text) {
    // Iterates over code points rather than UTF-8 bytes, so a two-byte sequence such as a C1
    // control is seen as one value and checked against the ranges below.
    for (const uint c : QString::fromStdString(text).toUcs4()) {
        // C0 controls below 0x20 and the block 0x7f to 0x9f count, as do 0x061c, 0x200e and
        // 0x200f, 0x202a to 0x202e and 0x2066 to 0x2069. Tab, CR and LF are below 0x20, so a title
        // that kept any of them would fail here too.
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || c == 0x061c || c == 0x200e || c == 0x200f ||
            (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069))
            return true;
    }
    return false;
}

// Counts code points, the unit the bound is checked in: five "ñ" are ten bytes in UTF-8 but five
// characters here.
qsizetype characters(const std::string& text) { return QString::fromStdString(text).toUcs4().size(); }

}  // namespace

// Each case gives the input, the bound in characters and the expected text. For the cut case,
// 100000 'x' with a bound of 80 keeps 79 'x' and adds one ellipsis, exactly 80 characters. At
// exactly the bound, "abcd" with 4 stays whole with no ellipsis.
TEST(StreamText, ControlsEscapesAndDirectionMarksGoAndLongTextsAreCut) {
    const struct {
        const char* what;
        std::string text;
        std::size_t bound;
        std::string shown;
    } cases[] = {
        {"plain", "Comentarios del director", 80, "Comentarios del director"},
        {"right-to-left override and isolate", "Ingl\u00e9s \u202e3pm.exe\u202c \u2067x\u2069", 80, "Ingl\u00e9s 3pm.exe x"},
        {"bell, a colour sequence, a title sequence", "A\aB\x1b[31;1mC\x1b]0;pwned\aD\x1b]2;x\x1b\\E", 80, "ABCDE"},
        {"C1 controls and a lone escape at the end", "x\xc2\x9b" "2Jy\x1b", 80, "x2Jy"},
        {"tabs and line breaks part words", "  Forzados\t\r\nSDH\u2028 ", 80, "Forzados SDH"},
        {"cut at the bound, ending in an ellipsis", std::string(100000, 'x'), 80, std::string(79, 'x') + "\u2026"},
        {"cut by characters, not bytes", "\u00f1\u00f1\u00f1\u00f1\u00f1", 4, "\u00f1\u00f1\u00f1\u2026"},
        {"exactly at the bound", "abcd", 4, "abcd"},
        {"nothing left", "\x1b[0m\a\u202e", 80, ""},
    };
    // All cases run in one test, so c.what names the one that failed.
    for (const auto& c : cases) EXPECT_EQ(media::streamText(c.text, c.bound), c.shown) << c.what;
}

// A stream whose track titles and languages carry a 100 KB title, a right-to-left override, a
// bell and terminal escape sequences: the player keeps them bounded and filtered, and the
// tracks menu stays within the window.
TEST(StreamTrackText, AHostileStreamsTrackTitlesReachTheMenuBoundedAndFiltered) {
    const auto folder = testkit::freshFolder("stream-text", "hostile");
    // One cue of subtitles, given to ffmpeg twice as two inputs so the file gets two subtitle
    // tracks, each with its own title.
    testkit::writeBytes(folder / "subs.srt", "1\n00:00:00,000 --> 00:00:01,500\nHola\n\n");
    // Longer than the bound, so its title is expected back as 79 'W' and an ellipsis.
    const std::string longTitle(100000, 'W');
    const std::string clip = (folder / "hostile.mkv").string();
    QProcess ffmpeg;
    // Maps one video, one audio and two subtitle streams and sets titles on the audio and both
    // subtitles. These three tracks are the ones the test waits for and checks in this order.
    ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                            "-f", "lavfi", "-i", "testsrc=size=64x48:rate=5",
                            "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000",
                            "-i", QString::fromStdString((folder / "subs.srt").string()),
                            "-i", QString::fromStdString((folder / "subs.srt").string()),
                            "-t", "2", "-map", "0:v", "-map", "1:a", "-map", "2:s", "-map", "3:s",
                            "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "libopus", "-b:a", "8k", "-c:s", "srt",
                            "-metadata:s:a:0", "title=Doblaje \u202egnp.exe\x07\x1b[2J",
                            "-metadata:s:a:0", "language=spa",
                            "-metadata:s:s:0", QString::fromStdString("title=" + longTitle),
                            "-metadata:s:s:1", "title=\x1b]0;pwned\x07" "Forzados\u2066",
                            QString::fromStdString(clip)});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    // The error output of ffmpeg is shown when it fails.
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();

    ui::Window window(ui::Rect(0, 0, 640, 480));
    window.setRootViewController(std::make_unique<ui::ViewController>());
    window.makeKeyAndVisible();
    auto made = std::make_unique<PlayerViewController>();
    made->setPlayer(std::make_shared<Player>(
        media::MediaItem{QUrl::fromLocalFile(QString::fromStdString(clip)).toString().toStdString(), {}, 0},
        Player::Outputs{"libmpv", "null"}));
    // The QPointer turns null when the screen is deleted, which the wait at the end relies on.
    QPointer<PlayerViewController> screen =
        static_cast<PlayerViewController*>(window.rootViewController()->present(std::move(made), false));
    Player& player = *screen->player();
    player.play();
    // Tracks are listed only once the player has opened the file, so the test waits instead of
    // reading at once.
    ASSERT_TRUE(waitUntil([&] { return player.tracks().size() == 3; }));

    std::vector<std::string> titles;
    for (const MediaTrack& track : player.tracks()) {
        SCOPED_TRACE(track.id);
        EXPECT_FALSE(holdsHostileCharacters(track.title));
        EXPECT_FALSE(holdsHostileCharacters(track.language));
        EXPECT_LE(characters(track.title), 80);
        titles.push_back(track.title);
    }
    // The audio title loses the override, the bell and the escape sequence but keeps "gnp.exe" as
    // written, since the text is filtered and not reordered. The long title is cut to 80
    // characters, and the second subtitle loses its title sequence and the isolate mark.
    EXPECT_EQ(titles, (std::vector<std::string>{"Doblaje gnp.exe", std::string(79, 'W') + "\u2026", "Forzados"}));

    screen->tracksButton()->sendActions(ui::ControlEvent::touchUpInside);
    QMenu* menu = screen->tracksMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }));
    // The menu must fit within the window's 640 pixels in spite of any long title.
    EXPECT_LE(menu->width(), window.width());
    // The menu's own item texts are checked as well as the track data they show.
    for (QAction* action : menu->actions()) EXPECT_FALSE(holdsHostileCharacters(action->text().toStdString()));
    menu->hide();
    screen->close();
    // The result of this wait is not asserted; the wait only lets the close finish before the
    // window goes.
    waitUntil([&] { return !screen; });
}
