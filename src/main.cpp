#include "metadata/TheTVDBEnrichment.h"
#include "playback/PlayerHandOff.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/RuntimeFolder.h"
#include "platform/foundation/StartupTiming.h"
#include "platform/net/http/FirstFrameHold.h"
#include "platform/services/NotificationInbox.h"
#include "platform/ui/app/Application.h"
#include "screens/AppDelegate.h"
#include "screens/LaunchArguments.h"
#include "screens/MainStoryboard.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>

// Starts the app, or hands the launch to the app that keeps the same data folder. The command
// line (screens/LaunchArguments.h): --help, --version, `--open-notification '{"url": ...}'`
// (a push payload for the app that is running for this user, or for this one once it has
// started) and an address or payload as argument, as the desktop entry hands it over.
// TREVANTO_QUIT_AFTER_MS lets scripts check that the window comes up and the app ends cleanly.
// TREVANTO_STARTUP_TIMING=<file> appends how long the start took to the file, one JSON line
// per launch (startup::StartupTiming).
int main(int argc, char** argv) {
    // Before Qt starts: a session without a runtime folder gets a private one, not Qt's warning
    // and its folder in /tmp.
    privatefiles::provideRuntimeFolder();
    QCoreApplication::setApplicationName("trevanto");
    QCoreApplication::setApplicationVersion(TREVANTO_VERSION);

    const LaunchArguments arguments = parseLaunchArguments(commandLineOf(argc, argv));
    switch (arguments.action) {
    case LaunchArguments::Action::printHelp:
    case LaunchArguments::Action::printVersion: std::cout << arguments.text << std::flush; return arguments.exitStatus();
    case LaunchArguments::Action::refuse: std::cerr << arguments.text << std::flush; return arguments.exitStatus();
    case LaunchArguments::Action::start: break;
    }
    const std::optional<nlohmann::json>& payload = arguments.notification;
    if (payload) {
        int count = 1;
        QCoreApplication probe(count, argv);
        if (services::NotificationInbox::send(services::NotificationInbox::defaultName(), *payload)) return 0;
    }
    // What was handed over goes to the app that keeps the data folder (screens/SecondLaunch.h),
    // or opens in this app as the notification it was started with.
    const std::optional<nlohmann::json> launchPayload = payload ? payload : arguments.handed;

    const std::unique_ptr<startup::StartupTiming> timing = startup::StartupTiming::fromEnvironment();
    registerMainStoryboard();
    // Series details loaded from the site are enriched from TheTVDB.
    registerTheTVDBEnrichment();
    // Resolved streams play in the player or on the connected Cast receiver.
    playback::registerPlayerHandOff();
    const int result = ui::applicationMain(argc, argv, [launchPayload] {
        // Nothing the first screen draws waits for an answer: requests made before the
        // window's first frame start after it, with libcurl loaded off the GUI thread.
        net::holdRequestsUntilFirstFrame(std::chrono::seconds(1));
        auto delegate = std::make_unique<AppDelegate>();
        delegate->handedAtLaunch = launchPayload;
        // Runs once the event loop has started, after the launch sequence.
        dispatch::main().async([delegate = delegate.get(), launchPayload] {
            delegate->listenForNotifications(launchPayload);
            if (const char* ms = std::getenv("TREVANTO_QUIT_AFTER_MS")) {
                QTimer::singleShot(std::atoi(ms), qApp, &QCoreApplication::quit);
            }
        });
        return delegate;
    });
    if (timing) timing->finish();
    return result;
}
