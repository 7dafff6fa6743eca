#pragma once

#include "EventLoop.h"
#include "FakeMediaApi.h"
#include "FakeSite.h"
#include "PlaybackFixture.h"

#include "model/MyMedia.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Window.h"
#include "playback/CustomAVPlayerViewController.h"
#include "playback/MediaManager.h"
#include "playback/PlayerHandOff.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// A media screen that records the links handed to playEnlace instead of resolving them.
class RecordingScreen : public MediaManager {
public:
    std::vector<std::string> played;
    void playEnlace(const std::shared_ptr<Enlace>& link) override { played.push_back(link ? link->href() : ""); }
};

// The app's player screens, from the hand-off of a stream on a recording media screen in a
// window of its own (libmpv drawing, no sound), with the fake site and media API reset and no
// episode or title playing.
class PlayerScreenTest : public PlaybackTest {
protected:
    explicit PlayerScreenTest(ui::Rect frame) : frame_(frame) {}

    void SetUp() override {
        testkit::FakeSite::shared().reset();
        testkit::FakeMediaApi::shared().reset();
        PlaybackTest::SetUp();
        setenv("TREVANTO_PLAYER_VO", "libmpv", 1);
        setenv("TREVANTO_PLAYER_AO", "null", 1);
        playback::registerPlayerHandOff();
        window = std::make_unique<ui::Window>(frame_);
        window->setRootViewController(std::make_unique<RecordingScreen>());
        window->makeKeyAndVisible();
        screen = static_cast<RecordingScreen*>(window->rootViewController());
        screen->view();
        MyMedia::shared().capituloActual = nullptr;
        MyMedia::shared().mediaActual = nullptr;
    }
    void TearDown() override {
        for (auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        window.reset();
        testkit::pumpFor(std::chrono::milliseconds(20));
    }
    CustomAVPlayerViewController* playerScreen() const {
        return dynamic_cast<CustomAVPlayerViewController*>(window->topmostViewController());
    }

    std::unique_ptr<ui::Window> window;
    RecordingScreen* screen = nullptr;

private:
    ui::Rect frame_;
};
