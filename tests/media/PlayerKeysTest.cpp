// The player screen's keys, controls, tracks and kept settings, against libmpv playing the long
// clip (ten minutes, audio in Spanish and English, Spanish subtitles).

#include "PlayerScreenOnLongClip.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/media/player/MediaTrack.h"
#include "platform/media/player/PlaybackPreferences.h"
#include "platform/media/player/PlayerNoteTexts.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/media/player/SeekBar.h"
#include "platform/media/player/TracksMenu.h"
#include "platform/media/player/VideoView.h"
#include "platform/media/player/VolumeSlider.h"
#include "platform/media/runtime/LibMpv.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Window.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using media::MediaTrack;
using media::Player;
using media::PlayerViewController;
using testkit::FakeStreamHost;
using testkit::waitUntil;

namespace {

// No members of its own; the tests use what PlayerScreenOnLongClip provides, such as present,
// playing, press, note, shown, window, host and mpvProperty.
class PlayerKeysTest : public PlayerScreenOnLongClip {};

}  // namespace

// spanishLanguageName takes two- and three-letter tags, both three-letter forms where two exist
// ("fre" and "fra"), and tags with a region after "-" or "_". Empty or unknown tags give an empty
// name.
TEST(PlayerTracks, SpanishNamesFromTheLanguageTags) {
    const struct {
        const char* tag;
        const char* name;
    } languages[] = {
        {"spa", "Español"}, {"es", "Español"}, {"eng", "Inglés"},   {"en-US", "Inglés"}, {"fre", "Francés"},
        {"fra", "Francés"}, {"ger", "Alemán"}, {"pt_BR", "Portugués"}, {"jpn", "Japonés"}, {"", ""},
        {"zz", ""},        {"qqq", ""},
    };
    // The tag is streamed on failure to show which row broke.
    for (const auto& l : languages) EXPECT_EQ(media::spanishLanguageName(l.tag), l.name) << l.tag;

    using Kind = MediaTrack::Kind;
    // place is the track's position among tracks of its kind, not its id. The id 5 audio track is
    // third, so with no language or title it is "Pista 3".
    const struct {
        MediaTrack track;
        int place;
        const char* name;
    } tracks[] = {
        {{Kind::audio, 1, "eng", "", false}, 1, "Inglés"},
        {{Kind::audio, 2, "eng", "Comentarios del director", false}, 2, "Inglés (Comentarios del director)"},
        {{Kind::subtitle, 3, "spa", "español", false}, 1, "Español"},
        {{Kind::subtitle, 4, "", "Forzados", false}, 2, "Forzados"},
        {{Kind::audio, 5, "", "", false}, 3, "Pista 3"},
    };
    // A title is added in parentheses after the language name. A title that only repeats the
    // language name in another case ("español") is not added. A title alone stands when there is
    // no language.
    for (const auto& t : tracks) EXPECT_EQ(media::trackName(t.track, t.place), t.name);
}

// Rates use a decimal comma. A muted volume reads "Silencio" whatever its level. Skips are signed
// seconds. An episode line joins series, season x two-digit episode and title with middle dots,
// and a film shows only its title.
TEST(PlayerNotes, Texts) {
    EXPECT_EQ(media::rateNote(1), "Velocidad 1x");
    EXPECT_EQ(media::rateNote(1.25), "Velocidad 1,25x");
    EXPECT_EQ(media::rateNote(0.5), "Velocidad 0,5x");
    EXPECT_EQ(media::volumeNote(60, false), "Volumen 60 %");
    EXPECT_EQ(media::volumeNote(60, true), "Silencio");
    EXPECT_EQ(media::skipNote(-10), "-10 s");
    media::NowPlaying episode;
    episode.title = "Piloto";
    episode.series = "La serie";
    episode.season = 1;
    episode.episode = 4;
    EXPECT_EQ(media::nowPlayingLine(episode), "La serie \u00b7 1x04 \u00b7 Piloto");
    media::NowPlaying film;
    film.title = "Una película";
    EXPECT_EQ(media::nowPlayingLine(film), "Una película");
}

// Each key, the state it changes and the note it shows, with the focus on the screen's first
// control (where the keyboard focus settles) and then on the seek bar.
TEST_F(PlayerKeysTest, EachKeyChangesThePlayerAndSaysSo) {
    // Stored before presenting, so the player starts at 50 and the Up and Down rows land on 55 and
    // 50.
    UserDefaults::standard().set(media::kVolumeDefaultsKey, 50);
    present();
    Player& player = playing();
    // Subtitles start off (track 0), so the first C row turns Spanish on.
    player.setSubtitleTrack(0);
    ASSERT_TRUE(waitUntil([&] { return player.currentTime() > 0; }));
    // Returns a predicate rather than a value. seconds is captured by copy because the predicate
    // outlives this call; the tolerance is 1.5 s.
    const auto near = [&](double seconds) {
        return [&player, seconds] { return std::abs(player.currentTime() - seconds) < 1.5; };
    };
    // Language of the selected audio track, or an empty string when none is selected.
    const auto audioLanguage = [&] {
        for (const auto& t : player.tracks())
            if (t.selected && t.kind == MediaTrack::Kind::audio) return t.language;
        return std::string();
    };
    // Language of the selected subtitle track, or "off" when none is selected.
    const auto subtitleLanguage = [&] {
        for (const auto& t : player.tracks())
            if (t.selected && t.kind == MediaTrack::Kind::subtitle) return t.language;
        return std::string("off");
    };
    // keys performs the input, state is polled until it holds, and note is the text that must then
    // be shown.
    struct Row {
        const char* what;
        std::function<void()> keys;
        std::function<bool()> state;
        const char* note;
    };
    // Keys with a Qt::Key are pressed; the bracket and question-mark characters are typed as text.
    const auto key = [this](Qt::Key k) { return [this, k] { press(k); }; };
    const auto typed = [this](const char* text) { return [this, text] { testkit::typeText(*window, text); }; };
    // Each row starts from where the previous one left the player on the ten-minute clip. 5 goes
    // to 300 s, then Right, L, Left and J move 10 s each, and three quick Rights add up to 330 s.
    // End lands at 595 s, shown as 9:55. The rate goes 1.25, then 0.75, stops at 0.5, returns to 1
    // and stops at 2.
    const Row rows[] = {
        {"Space pauses", key(Qt::Key_Space), [&] { return !player.isPlaying(); }, "Pausa"},
        {"K plays", key(Qt::Key_K), [&] { return player.isPlaying(); }, "Reproducir"},
        {"K pauses", key(Qt::Key_K), [&] { return !player.isPlaying(); }, "Pausa"},
        {"5 goes to half the length", key(Qt::Key_5), near(300), "50 %"},
        {"Right goes 10 s ahead", key(Qt::Key_Right), near(310), "+10 s"},
        {"L goes 10 s ahead", key(Qt::Key_L), near(320), "+10 s"},
        {"Left goes 10 s back", key(Qt::Key_Left), near(310), "-10 s"},
        {"J goes 10 s back", key(Qt::Key_J), near(300), "-10 s"},
        {"quick skips add up", [&] { press(Qt::Key_Right); press(Qt::Key_Right); press(Qt::Key_Right); }, near(330),
         "+10 s"},
        {"Home goes to the start", key(Qt::Key_Home), near(0), "Inicio"},
        {"Left at the start stays there", key(Qt::Key_Left), near(0), "-10 s"},
        {"End goes to the last seconds", key(Qt::Key_End), near(595), "9:55"},
        {"0 goes to the start", key(Qt::Key_0), near(0), "0 %"},
        {"9 goes to 90 %", key(Qt::Key_9), near(540), "90 %"},
        {"Up: volume up 5", key(Qt::Key_Up), [&] { return player.volume() == 55; }, "Volumen 55 %"},
        {"Down: volume down 5", key(Qt::Key_Down), [&] { return player.volume() == 50; }, "Volumen 50 %"},
        {"M mutes", key(Qt::Key_M), [&] { return player.isMuted(); }, "Silencio"},
        {"M speaks again", key(Qt::Key_M), [&] { return !player.isMuted() && player.volume() == 50; }, "Volumen 50 %"},
        {"M, then Up speaks again louder", [&] { press(Qt::Key_M); press(Qt::Key_Up); },
         [&] { return !player.isMuted() && player.volume() == 55; }, "Volumen 55 %"},
        {"] speeds up", typed("]"), [&] { return player.rate() == 1.25; }, "Velocidad 1,25x"},
        {"[ slows down", typed("[["), [&] { return player.rate() == 0.75; }, "Velocidad 0,75x"},
        {"[ stops at 0.5x", typed("[[["), [&] { return player.rate() == 0.5; }, "Velocidad 0,5x"},
        {"Backspace: normal speed", key(Qt::Key_Backspace), [&] { return player.rate() == 1; }, "Velocidad 1x"},
        {"] stops at 2x", typed("]]]]]"), [&] { return player.rate() == 2; }, "Velocidad 2x"},
        {"A: the next audio track", key(Qt::Key_A), [&] { return audioLanguage() == "eng"; }, "Audio: Inglés"},
        {"A goes round", key(Qt::Key_A), [&] { return audioLanguage() == "spa"; }, "Audio: Español"},
        {"C: subtitles on", key(Qt::Key_C), [&] { return subtitleLanguage() == "spa"; }, "Subtítulos: Español"},
        {"C: subtitles off", key(Qt::Key_C), [&] { return subtitleLanguage() == "off"; }, "Subtítulos: Desactivados"},
        {"N without a next episode", key(Qt::Key_N), [] { return true; }, "No hay capítulo siguiente"},
    };
    // The whole table runs twice, the second time with the seek bar focused, to show that the
    // player's keys still act there.
    for (const bool onSeekBar : {false, true}) {
        if (onSeekBar) {
            // The state the table starts from, again.
            shown->seekBar()->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(shown->seekBar()->hasFocus());
            player.play();
            player.setVolume(50);
            player.setRate(1);
            player.setAudioTrack(1);
            player.setSubtitleTrack(0);
            ASSERT_TRUE(waitUntil([&] { return player.isPlaying() && audioLanguage() == "spa"; }));
        }
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(row.what) + (onSeekBar ? " (focus on the seek bar)" : ""));
            row.keys();
            EXPECT_TRUE(waitUntil(row.state));
            // note() must hold the row's text as soon as the state has been reached.
            EXPECT_EQ(note(), row.note);
        }
    }
    // The note fades after about a second.
    ASSERT_TRUE(waitUntil([&] { return !shown->isNoteShown(); }));

    // ? shows the keys and hides them again; F goes full screen and back.
    testkit::typeText(*window, "?");
    EXPECT_FALSE(shown->keysPanel()->isHidden());
    EXPECT_NE(shown->keysPanelText()->text().find("Siguiente pista de audio"), std::string::npos);
    testkit::typeText(*window, "?");
    EXPECT_TRUE(shown->keysPanel()->isHidden());
    press(Qt::Key_F);
    ASSERT_TRUE(waitUntil([&] { return window->isFullScreen(); }));
    press(Qt::Key_F);
    ASSERT_TRUE(waitUntil([&] { return !window->isFullScreen(); }));
    // Full screen on and off leaves the same screen presented.
    EXPECT_EQ(window->rootViewController()->presentedViewController(), shown.data());
}

// A focused button still takes Space and Return as a click; the other keys stay the player's.
// Another screen over the player takes the keys.
TEST_F(PlayerKeysTest, AFocusedButtonTakesSpaceAndOtherScreensTakeTheKeys) {
    present();
    Player& player = playing();
    // With the volume button focused, Space and Return act as its click (mute and unmute) while
    // playback goes on.
    shown->volumeButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(shown->volumeButton()->hasFocus());
    press(Qt::Key_Space);
    EXPECT_TRUE(player.isMuted());     // the button's click: mute
    EXPECT_TRUE(player.isPlaying());   // not play/pause
    press(Qt::Key_Return);
    EXPECT_FALSE(player.isMuted());
    // Keys other than Space and Return still go to the player.
    press(Qt::Key_K);
    EXPECT_TRUE(waitUntil([&] { return !player.isPlaying(); }));

    // Once another screen is presented over the player, K and M must change nothing.
    shown->present(std::make_unique<ui::ViewController>(), false);
    press(Qt::Key_K);
    press(Qt::Key_M);
    // Lets queued work run, so a late handling of those keys would show up in the checks below.
    testkit::mainQueuePassed();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FALSE(player.isMuted());
}

// Wheel over the video and the volume controls; double click on the video; the slider.
TEST_F(PlayerKeysTest, TheWheelTheDoubleClickAndTheVolumeSlider) {
    // Stored volume 50 so the wheel steps are easy to read.
    UserDefaults::standard().set(media::kVolumeDefaultsKey, 50);
    present();
    Player& player = playing();
    const QPoint middle(512, 384);
    // One notch of 120 raises the volume by 5, from 50 to 55.
    testkit::wheel(*window, middle, QPoint(0, 120));
    EXPECT_EQ(player.volume(), 55);
    EXPECT_EQ(note(), "Volumen 55 %");
    const QPoint slider = shown->volumeSlider()->mapTo(window.get(), shown->volumeSlider()->rect().center());
    // Two notches down over the slider give 55 - 10 = 45, and the slider, on a 0..1 scale, shows
    // 0.45.
    testkit::wheel(*window, slider, QPoint(0, -240));
    EXPECT_EQ(player.volume(), 45);
    EXPECT_NEAR(shown->volumeSlider()->value(), 0.45, 0.001);

    const QPoint sliderStart = shown->volumeSlider()->mapTo(window.get(), QPoint(0, 20));
    // A click at the slider's left edge sets 0; one pixel inside its right edge sets 100.
    testkit::click(*window, sliderStart);
    EXPECT_EQ(player.volume(), 0);
    testkit::click(*window, sliderStart + QPoint(shown->volumeSlider()->width(), 0) - QPoint(1, 0));
    EXPECT_EQ(player.volume(), 100);

    // A double click on the video toggles full screen, and a second one toggles it back.
    testkit::quickClicks(*window, middle, 2, 50, true);
    ASSERT_TRUE(waitUntil([&] { return window->isFullScreen(); }));
    testkit::quickClicks(*window, middle, 2, 50, true);
    ASSERT_TRUE(waitUntil([&] { return !window->isFullScreen(); }));
}

// The tracks menu lists what the stream reports, by Spanish names, with the speed; a choice
// reaches libmpv.
TEST_F(PlayerKeysTest, TheTracksMenuListsTheStreamsTracksAndTheSpeed) {
    present();
    Player& player = playing();
    // Subtitles off first, so Desactivados is the checked subtitle entry.
    player.setSubtitleTrack(0);
    ASSERT_TRUE(waitUntil([&] { return player.subtitleTrack() == 0; }));
    // Opens the menu the way a click on the button would.
    shown->tracksButton()->sendActions(ui::ControlEvent::touchUpInside);
    QMenu* menu = shown->tracksMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> entries;
    std::map<std::string, QAction*> byText;
    // Separators are left out. Headings must be disabled and are shown in brackets, and checked
    // entries get " *". byText keeps the last action of each text, so "Español" maps to the
    // subtitle entry.
    for (QAction* action : menu->actions()) {
        const std::string text = action->text().toStdString();
        if (action->isSeparator()) continue;
        const bool heading = action->property(media::kMenuHeadingProperty).toBool();
        EXPECT_EQ(action->isEnabled(), !heading) << text;
        entries.push_back(heading ? "[" + text + "]" : text + (action->isChecked() ? " *" : ""));
        byText[text] = action;
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"[Audio]", "Español *", "Inglés", "[Subtítulos]", "Desactivados *",
                                                 "Español", "[Velocidad]", "0,5x", "0,75x", "1x *", "1,25x", "1,5x",
                                                 "1,75x", "2x"}));
    // Picks English audio, Spanish subtitles and 1.5x speed.
    byText.at("Inglés")->trigger();
    byText.at("Español")->trigger();  // the subtitles' entry (the later one of that name)
    byText.at("1,5x")->trigger();
    menu->hide();
    // English is audio id 2 and Spanish subtitles are id 1; libmpv reports speed with six
    // decimals.
    EXPECT_TRUE(waitUntil([&] { return mpvProperty(player, "aid") == "2"; }));
    EXPECT_EQ(mpvProperty(player, "sid"), "1");
    EXPECT_EQ(mpvProperty(player, "speed"), "1.500000");
    EXPECT_TRUE(waitUntil([&] { return player.audioTrack() == 2 && player.subtitleTrack() == 1; }));
    // Once hidden after a choice, the menu is dropped, so tracksMenu() returns null.
    EXPECT_TRUE(waitUntil([&] { return shown->tracksMenu() == nullptr; }));
}

// Volume, mute and speed outlive the player: the next one starts with them, in libmpv too.
TEST_F(PlayerKeysTest, VolumeMuteAndSpeedAreKeptForTheNextPlay) {
    present();
    Player& first = playing();
    // With nothing stored, the first player has volume 100 and rate 1.
    EXPECT_EQ(first.volume(), 100);  // nothing kept yet: libmpv's own
    EXPECT_EQ(first.rate(), 1);
    // Two Downs give 100 - 10 = 90, M mutes, and two ]s give 1.5.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_M);
    testkit::typeText(*window, "]]");
    ASSERT_TRUE(waitUntil([&] { return first.rate() == 1.5 && first.isMuted() && first.volume() == 90; }));
    // Closing the screen stores the values; the next screen reads them.
    shown->close();
    ASSERT_TRUE(waitUntil([&] { return !shown; }));

    PlayerViewController& again = present();
    Player& second = *again.player();
    // The second player has the kept values, already set in libmpv's properties before playing
    // starts.
    EXPECT_EQ(second.volume(), 90);
    EXPECT_TRUE(second.isMuted());
    EXPECT_EQ(second.rate(), 1.5);
    EXPECT_EQ(mpvProperty(second, "volume"), "90.000000");
    EXPECT_EQ(mpvProperty(second, "mute"), "yes");
    EXPECT_EQ(mpvProperty(second, "speed"), "1.500000");
    playing();
    // Playing does not let libmpv's first reports overwrite the kept volume, and the stored value
    // stays 90.
    EXPECT_EQ(second.volume(), 90);  // libmpv's first reports change nothing
    EXPECT_EQ(UserDefaults::standard().integer(media::kVolumeDefaultsKey), 90);

    // A value out of range in the file is brought into range.
    UserDefaults::standard().set(media::kVolumeDefaultsKey, 400);
    UserDefaults::standard().set(media::kRateDefaultsKey, 1000);
    // A bare Player that is never presented is enough to check restorePlaybackPreferences.
    Player third(media::MediaItem{host.longClipUrl(), {}, 0}, Player::Outputs{"null", "null"});
    media::restorePlaybackPreferences(third);
    EXPECT_EQ(third.volume(), 100);
    EXPECT_EQ(third.rate(), 2);
}

// In full screen the bars and the pointer hide after 3 s without a move; a move or a key brings
// them back; leaving full screen shows them.
TEST_F(PlayerKeysTest, InFullScreenTheBarsAndThePointerHideUntilAMove) {
    present();
    playing();
    EXPECT_TRUE(shown->areControlsShown());
    press(Qt::Key_F);
    ASSERT_TRUE(waitUntil([&] { return window->isFullScreen(); }));
    // The 10 s limit leaves room beyond the 3 s idle time.
    ASSERT_TRUE(waitUntil([&] { return !shown->areControlsShown(); }, std::chrono::seconds(10)));
    // Hiding hides the bars' superviews and blanks the pointer over the screen's view.
    EXPECT_TRUE(shown->playPauseButton()->superview()->isHidden());
    EXPECT_TRUE(shown->closeButton()->superview()->isHidden());
    EXPECT_EQ(shown->view()->cursor().shape(), Qt::BlankCursor);

    QTest::mouseMove(window->windowHandle(), QPoint(300, 300));
    // Runs events at once so the move is handled before the checks.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown->areControlsShown());
    EXPECT_FALSE(shown->playPauseButton()->superview()->isHidden());
    EXPECT_NE(shown->view()->cursor().shape(), Qt::BlankCursor);

    ASSERT_TRUE(waitUntil([&] { return !shown->areControlsShown(); }, std::chrono::seconds(10)));
    // A key of the player brings the bars back at once, with no waiting.
    press(Qt::Key_Up);
    EXPECT_TRUE(shown->areControlsShown());

    ASSERT_TRUE(waitUntil([&] { return !shown->areControlsShown(); }, std::chrono::seconds(10)));
    // Escape leaves full screen, and the bars and pointer show again.
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !window->isFullScreen(); }));
    EXPECT_TRUE(shown->areControlsShown());
    EXPECT_NE(shown->view()->cursor().shape(), Qt::BlankCursor);
}
