#pragma once

#include "EventLoop.h"
#include "FakeMediaApi.h"
#include "FakeSite.h"
#include "PlaybackFixture.h"

#include "model/MyMedia.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Window.h"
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
    // What plays is episode 1x02 of a series of two seasons (1x01 and 1x02, then 2x01) by its
    // link "played" (openload, Spanish); the next episode, 2x01, offers n1 (powvideo) and n3
    // (openload), both Spanish.
    void playFromEpisodeWithANextOne() {
        screen->finalMedia = storeSeries({{1, {1, 2}}, {2, {1}}});
        MyMedia::shared().mediaActual = screen->finalMedia;
        MyMedia::shared().capituloActual = episode(1, 2);
        screen->actualChapter = episode(1, 2);
        screen->enlaceActual = link("played", "openload", "spanish");
        addLinks(episode(2, 1), {link("n1", "powvideo", "spanish"), link("n3", "openload", "spanish")});
    }
    CustomAVPlayerViewController* playerScreen() const {
        return dynamic_cast<CustomAVPlayerViewController*>(window->topmostViewController());
    }

    std::unique_ptr<ui::Window> window;
    RecordingScreen* screen = nullptr;

private:
    ui::Rect frame_;
};
