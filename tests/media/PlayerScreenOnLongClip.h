// A fixture of the player screen tests: a 1024 x 768 window whose root presents the player screen
// on the long clip (ten minutes, audio in Spanish and English, Spanish subtitles), played by libmpv
// with software frames and no sound.
#pragma once

#include "EventLoop.h"
#include "FakeStreamHost.h"
#include "UserInput.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/media/player/PlaybackPreferences.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/media/runtime/LibMpv.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Window.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

inline void forgetPlaybackPreferences() {
    for (const char* key : {media::kVolumeDefaultsKey, media::kMutedDefaultsKey, media::kRateDefaultsKey})
        UserDefaults::standard().remove(key);
}

// mpv's own value of a property, to see that a setting reached the player and not only its copy.
inline std::string mpvProperty(const media::Player& player, const char* name) {
    char* value = player.library()->mpv_get_property_string(player.handle(), name);
    if (!value) return {};
    std::string text = value;
    player.library()->mpv_free(value);
    return text;
}

class PlayerScreenOnLongClip : public ::testing::Test {
protected:
    void SetUp() override { forgetPlaybackPreferences(); }
    void TearDown() override {
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
        forgetPlaybackPreferences();
    }

    media::PlayerViewController& present(media::Player::Outputs outputs = {"libmpv", "null"}) {
        if (!window) {
            window = std::make_unique<ui::Window>(ui::Rect(0, 0, 1024, 768));
            window->setRootViewController(std::make_unique<ui::ViewController>());
            window->makeKeyAndVisible();
        }
        auto screen = std::make_unique<media::PlayerViewController>();
        screen->setPlayer(std::make_shared<media::Player>(media::MediaItem{host.longClipUrl(), {}, 0}, outputs));
        shown = static_cast<media::PlayerViewController*>(window->rootViewController()->present(std::move(screen), false));
        return *shown;
    }
    // Plays until the stream reports its length and its tracks.
    media::Player& playing() {
        media::PlayerViewController& screen = shown ? *shown : present();
        screen.player()->play();
        EXPECT_TRUE(testkit::waitUntil([&] {
            return std::isfinite(screen.player()->duration()) && screen.player()->tracks().size() == 3;
        }));
        return *screen.player();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        testkit::keyClick(*window, key, modifiers);
    }
    std::string note() const { return shown->isNoteShown() ? shown->noteLabel()->text() : ""; }

    testkit::FakeStreamHost host;
    std::unique_ptr<ui::Window> window;
    QPointer<media::PlayerViewController> shown;
};
