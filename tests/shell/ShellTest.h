/*
 * Base fixture for the shell tests. It resets the three fakes before DatabaseTest::SetUp, clears
 * the defaults, sets version "1.2" and build "7", registers the Main storyboard, records addresses
 * opened outside the app in opened, and makes a key window. TearDown hides leftover alerts, puts
 * the animation clock back to automatic, and destroys the window.
 */
#pragma once

#include "DatabaseTest.h"
#include "EventLoop.h"
#include "FakeNoticeService.h"
#include "FakeSite.h"
#include "FakeVersionGate.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/Window.h"
#include "screens/MainStoryboard.h"

#include <QUrl>

#include <memory>
#include <vector>

// The app shell against the fake site, version gate and notice service: storyboard "Main"
// registered, empty defaults, a key window, addresses opened outside the app recorded.
class ShellTest : public DatabaseTest {
protected:
    void SetUp() override {
        testkit::FakeSite::shared().reset();
        testkit::FakeVersionGate::shared().reset();
        testkit::FakeNoticeService::shared().reset();
        DatabaseTest::SetUp();
        UserDefaults::standard().clear();
        ui::Bundle::main().setInfoValue("CFBundleShortVersionString", "1.2");
        ui::Bundle::main().setInfoValue("CFBundleVersion", "7");
        registerMainStoryboard();
        // The opener captures this, so TearDown must clear it before the fixture is destroyed.
        // Returning true reports every address as opened.
        ui::Application::shared().setUrlOpener([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        window = std::make_unique<ui::Window>();
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        ui::AnimationClock::shared().setManual(false);
        window.reset();
        // Pumps after the window is destroyed so its queued work finishes before the next test
        // starts.
        testkit::pumpFor(std::chrono::milliseconds(20));
        ui::Application::shared().setUrlOpener({});
    }

    // The alert on top, if any.
    static std::shared_ptr<ui::AlertView> topAlert() {
        auto alerts = ui::AlertView::visibleAlerts();
        // The last entry of visibleAlerts is taken as the alert on top.
        return alerts.empty() ? nullptr : alerts.back();
    }

    std::unique_ptr<ui::Window> window;
    std::vector<QUrl> opened;
};
