// The player as a screen reader meets it, against libmpv playing the long clip (ten minutes):
// its controls named in words, the sliders with their values, a seek by key heard as a time,
// and the notes said as they show.

#include "EventLoop.h"
#include "FakeAccessibilityBus.h"
#include "FakeStreamHost.h"
#include "ScreenReaderBusInUse.h"
#include "ScreenReaderLog.h"
#include "UserInput.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/media/player/PlaybackPreferences.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/media/player/SeekBar.h"
#include "platform/media/player/VolumeSlider.h"
#include "platform/ui/accessibility/ScreenReaderStatus.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controllers/Window.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using media::Player;
using media::PlayerViewController;
using testkit::waitUntil;

namespace {

void forgetPlaybackPreferences() {
    for (const char* key : {media::kVolumeDefaultsKey, media::kMutedDefaultsKey, media::kRateDefaultsKey})
        UserDefaults::standard().remove(key);
}

QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

class PlayerScreenReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        forgetPlaybackPreferences();
        window = std::make_unique<ui::Window>(ui::Rect(0, 0, 1024, 768));
        window->setRootViewController(std::make_unique<ui::ViewController>());
        window->makeKeyAndVisible();
        auto screen = std::make_unique<PlayerViewController>();
        screen->setPlayer(std::make_shared<Player>(media::MediaItem{host.longClipUrl(), {}, 0}, Player::Outputs{"libmpv", "null"}));
        shown = static_cast<PlayerViewController*>(window->rootViewController()->present(std::move(screen), false));
    }
    void TearDown() override {
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
        forgetPlaybackPreferences();
    }
    Player& playing() {
        shown->player()->play();
        EXPECT_TRUE(waitUntil([&] { return std::isfinite(shown->player()->duration()) && shown->player()->currentTime() > 0; }));
        return *shown->player();
    }

    testkit::FakeStreamHost host;
    std::unique_ptr<ui::Window> window;
    QPointer<PlayerViewController> shown;
};

}  // namespace

TEST_F(PlayerScreenReaderTest, EveryControlIsNamedInWordsAndTheSlidersReadTheirValues) {
    Player& player = playing();
    const struct {
        const char* what;
        QObject* control;
        QAccessible::Role role;
        const char* name;
    } controls[] = {
        {"close", shown->closeButton(), QAccessible::Button, "Cerrar"},
        {"play/pause while playing", shown->playPauseButton(), QAccessible::Button, "Pausa"},
        {"back", shown->backButton(), QAccessible::Button, "10 s atrás"},
        {"ahead", shown->forwardButton(), QAccessible::Button, "10 s adelante"},
        {"mute", shown->volumeButton(), QAccessible::Button, "Volumen"},
        {"volume", shown->volumeSlider(), QAccessible::Slider, "Volumen"},
        {"seek", shown->seekBar(), QAccessible::Slider, "Posición"},
        {"tracks", shown->tracksButton(), QAccessible::Button, "Pistas y velocidad"},
        {"full screen", shown->fullScreenButton(), QAccessible::Button, "Pantalla completa"},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* iface = of(c.control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(), c.name);
    }
    // The slider is a slider: a value in %, steps a screen reader takes, no press that does nothing.
    player.setVolume(55);
    ASSERT_TRUE(waitUntil([&] { return of(shown->volumeSlider())->text(QAccessible::Value) == "55 %"; }));
    QAccessibleInterface* volume = of(shown->volumeSlider());
    EXPECT_FALSE(volume->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    ASSERT_NE(volume->valueInterface(), nullptr);
    // The number a reader takes from the range is the % too.
    EXPECT_DOUBLE_EQ(volume->valueInterface()->currentValue().toDouble(), 55);
    EXPECT_DOUBLE_EQ(volume->valueInterface()->maximumValue().toDouble(), 100);
    volume->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_TRUE(waitUntil([&] { return std::abs(player.volume() - 60) < 0.5; }));
    // The seek bar reads as a time of the whole.
    const QRegularExpression time("^\\d+:\\d\\d de 10:00$");
    EXPECT_TRUE(time.match(of(shown->seekBar())->text(QAccessible::Value)).hasMatch())
        << of(shown->seekBar())->text(QAccessible::Value).toStdString();
    // Paused, the button says what it does now.
    testkit::keyClick(*window, Qt::Key_K);
    EXPECT_TRUE(waitUntil([&] { return of(shown->playPauseButton())->text(QAccessible::Name) == "Reproducir"; }));
    // No focusable control of the bars is left unnamed, or named by a symbol.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
        if (iface->state().focusable && iface->role() != QAccessible::Pane) {
            const QString name = iface->text(QAccessible::Name);
            EXPECT_TRUE(name.contains(QRegularExpression("[A-Za-zá-ú]{3}"))) << "role " << iface->role() << ": '" << name.toStdString() << "'";
        }
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface* child = iface->child(i)) walk(child);
    };
    walk(of(shown->view()));

    // The screen itself is named by what plays, said as a pause between its parts, and the
    // focus that lands on its bars says it as the screen the reader came into.
    EXPECT_EQ(of(shown->view())->role(), QAccessible::Pane);
    EXPECT_EQ(of(shown->view())->text(QAccessible::Name), "Reproductor");
    shown->setNowPlaying({"Fuegos artificiales", "El camino de Buenos Aires", 3, 1, {}});
    EXPECT_EQ(of(shown->view())->text(QAccessible::Name), "El camino de Buenos Aires, 3x01, Fuegos artificiales");
}

TEST_F(PlayerScreenReaderTest, ASeekByKeyIsHeardAsATimeAndEveryNoteIsSaidButPlaybackAloneSaysNothing) {
    playing();
    testkit::ScreenReaderLog reader;
    // Playback alone: the time runs, nothing is said.
    const double from = shown->player()->currentTime();
    ASSERT_TRUE(waitUntil([&] { return shown->player()->currentTime() > from + 1; }));
    EXPECT_TRUE(reader.of(QAccessible::ValueChanged).empty());
    EXPECT_TRUE(reader.announcements().empty());

    shown->seekBar()->setFocus(Qt::TabFocusReason);
    reader.clear();
    testkit::keyClick(*window, Qt::Key_5);
    testkit::keyClick(*window, Qt::Key_Right);
    const auto values = reader.of(QAccessible::ValueChanged);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].object, shown->seekBar());
    QAccessibleValueInterface* seconds = of(shown->seekBar())->valueInterface();
    ASSERT_NE(seconds, nullptr);
    EXPECT_NEAR(seconds->currentValue().toDouble(), 310, 0.5);
    EXPECT_NEAR(seconds->maximumValue().toDouble(), 600, 0.5);
    EXPECT_EQ(values[0].value.toStdString(), "5:00 de 10:00");
    EXPECT_EQ(values[1].value.toStdString(), "5:10 de 10:00");
    // The new time in words (a reader takes only the number from the value), then the note.
    EXPECT_EQ(reader.announcements(), (std::vector<std::string>{"5:00 de 10:00", "50 %", "5:10 de 10:00", "+10 s"}));

    reader.clear();
    testkit::keyClick(*window, Qt::Key_Up);
    testkit::keyClick(*window, Qt::Key_M);
    testkit::keyClick(*window, Qt::Key_C);
    const auto said = reader.announcements();
    ASSERT_EQ(said.size(), 3u);
    EXPECT_EQ(said[0].rfind("Volumen ", 0), 0u) << said[0];
    EXPECT_EQ(said[1], "Silencio");
    EXPECT_EQ(said[2].rfind("Subtítulos: ", 0), 0u) << said[2];
}

TEST_F(PlayerScreenReaderTest, TheTracksMenusEntriesSayTheirSection) {
    Player& player = playing();
    ASSERT_TRUE(waitUntil([&] { return player.tracks().size() == 3; }));
    testkit::ScreenReaderLog reader;
    shown->tracksButton()->sendActions(ui::ControlEvent::touchUpInside);
    QMenu* menu = shown->tracksMenu();
    ASSERT_NE(menu, nullptr);
    // It is heard as it opens: its first entry, with its section, is the focus.
    ASSERT_TRUE(waitUntil([&] { return !reader.of(QAccessible::Focus).empty(); }));
    testkit::pumpFor(std::chrono::milliseconds(50));
    const auto opened = reader.of(QAccessible::Focus);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].object, menu);
    EXPECT_EQ(opened[0].role, QAccessible::MenuItem);
    EXPECT_EQ(opened[0].name.toStdString(), "Audio: Español");
    EXPECT_EQ(menu->activeAction(), menu->actions().value(opened[0].child));
    QAccessibleInterface* iface = of(menu);
    ASSERT_NE(iface, nullptr);
    std::vector<std::string> entries;
    // The groups' headings (disabled) are passed over: the entries say their section themselves.
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* entry = iface->child(i);
            entry && entry->role() == QAccessible::MenuItem && !entry->state().disabled)
            entries.push_back(entry->text(QAccessible::Name).toStdString() + (entry->state().checked ? " *" : ""));
    const std::vector<std::string> expected = {"Audio: Español *", "Audio: Inglés", "Subtítulos: Desactivados",
                                               "Subtítulos: Español *", "Velocidad 0,5x", "Velocidad 0,75x",
                                               "Velocidad 1x *", "Velocidad 1,25x", "Velocidad 1,5x",
                                               "Velocidad 1,75x", "Velocidad 2x"};
    // Subtitles may start off or in Spanish: the one checked is the player's.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].rfind("Subtítulos", 0) == 0) continue;
        EXPECT_EQ(entries[i], expected[i]);
    }
    EXPECT_EQ(entries[2].rfind("Subtítulos: Desactivados", 0), 0u);
    EXPECT_EQ(entries[3].rfind("Subtítulos: Español", 0), 0u);
    // Its press is the entry's.
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* entry = iface->child(i); entry && entry->text(QAccessible::Name) == "Velocidad 1,5x")
            entry->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(waitUntil([&] { return std::abs(player.rate() - 1.5) < 0.01; }));
}

// In full screen the bars hide when the mouse and keys rest; with a screen reader on, bars that
// hold the focus stay, so the reader keeps its place and every control; bars hidden while the
// focus was elsewhere come back with Tab, which lands on a control the reader hears.
TEST_F(PlayerScreenReaderTest, InFullScreenTheBarsKeepTheReadersFocusAndTabReachesThem) {
    playing();
    const auto exposedButtons = [&] {
        std::vector<std::string> names;
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
            if (iface->role() == QAccessible::Button && iface->state().focusable && !iface->state().invisible)
                names.push_back(iface->text(QAccessible::Name).toStdString());
            for (int i = 0; i < iface->childCount(); ++i)
                if (QAccessibleInterface* child = iface->child(i)) walk(child);
        };
        walk(of(window.get()));
        return names;
    };
    shown->playPauseButton()->setFocus(Qt::TabFocusReason);
    testkit::keyClick(*window, Qt::Key_F);
    ASSERT_TRUE(waitUntil([&] { return window->isFullScreen(); }));
    {
        testkit::ScreenReaderLog reader;
        testkit::pumpFor(std::chrono::milliseconds(3600));
        EXPECT_TRUE(shown->areControlsShown());
        EXPECT_TRUE(shown->playPauseButton()->hasFocus());
        EXPECT_TRUE(of(shown->playPauseButton())->state().focused);
        const auto buttons = exposedButtons();
        for (const char* name : {"Cerrar", "Pausa", "10 s atrás", "10 s adelante", "Pistas y velocidad", "Pantalla completa"})
            EXPECT_NE(std::find(buttons.begin(), buttons.end(), name), buttons.end()) << name;
        // The focus off the bars: they hide, reader or not.
        window->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(waitUntil([&] { return !shown->areControlsShown(); }, std::chrono::seconds(10)));
        EXPECT_TRUE(exposedButtons().empty());
        reader.clear();
        testkit::keyClick(*window, Qt::Key_Tab);
        EXPECT_TRUE(shown->areControlsShown());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(shown->view()->isAncestorOf(focus));
        // Qt tells the widget that took the focus (the offscreen platform sends it for Qt).
        QAccessibleEvent qtFocus(focus, QAccessible::Focus);
        ui::sendAccessibleEvent(qtFocus);
        const auto heard = reader.of(QAccessible::Focus);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back().role, QAccessible::Button);
        EXPECT_FALSE(heard.back().name.isEmpty());
    }
    // Without a reader, the bars hide on the idle mouse whatever holds the focus.
    shown->playPauseButton()->setFocus(Qt::TabFocusReason);
    testkit::keyClick(*window, Qt::Key_Up);
    EXPECT_TRUE(waitUntil([&] { return !shown->areControlsShown(); }, std::chrono::seconds(10)));
}

// The desktop's accessibility alone (its bus on, as on many desktops, with no reader) is no
// screen reader: a sighted user's bars hide whatever control has the focus. They stay while the
// desktop says a reader runs, and hide again when it stops.
TEST_F(PlayerScreenReaderTest, InFullScreenTheBarsStayOnlyWhileTheDesktopSaysAScreenReaderRuns) {
    testkit::FakeAccessibilityBus desktop(false);
    if (!desktop.running()) GTEST_SKIP() << "no dbus-daemon";
    testkit::ScreenReaderBusInUse bus(desktop.busAddress());
    playing();
    shown->playPauseButton()->setFocus(Qt::TabFocusReason);
    testkit::keyClick(*window, Qt::Key_F);
    ASSERT_TRUE(waitUntil([&] { return window->isFullScreen(); }));
    EXPECT_TRUE(waitUntil([&] { return !shown->areControlsShown(); }, std::chrono::seconds(10)));

    desktop.setScreenReaderEnabled(true);
    ASSERT_TRUE(waitUntil([] { return ui::screenReaderListens(); }));
    testkit::keyClick(*window, Qt::Key_Up);
    ASSERT_TRUE(shown->areControlsShown());
    ASSERT_TRUE(shown->playPauseButton()->hasFocus());
    testkit::pumpFor(std::chrono::milliseconds(3600));
    EXPECT_TRUE(shown->areControlsShown());

    desktop.setScreenReaderEnabled(false);
    EXPECT_TRUE(waitUntil([&] { return !shown->areControlsShown(); }, std::chrono::seconds(10)));
}
