#include "metadata/TheTVDBEnrichment.h"
#include "playback/PlayerHandOff.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/RuntimeFolder.h"
#include "platform/foundation/StartupTiming.h"
#include "platform/services/NotificationInbox.h"
#include "platform/ui/Application.h"
#include "screens/AppDelegate.h"
#include "screens/MainStoryboard.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

// Starts the app. `--open-notification '{"url": ...}'` hands a push payload to the app that
// is running for this user, or opens it in this app once it has started.
// TREVANTO_QUIT_AFTER_MS lets scripts check that the window comes up and the app ends cleanly.
// TREVANTO_STARTUP_TIMING=<file> appends how long the start took to the file, one JSON line
// per launch (startup::StartupTiming).
int main(int argc, char** argv) {
    // Before Qt starts: a session without a runtime folder gets a private one, not Qt's warning
    // and its folder in /tmp.
    privatefiles::provideRuntimeFolder();
    QCoreApplication::setApplicationName("trevanto");
    QCoreApplication::setApplicationVersion(TREVANTO_VERSION);

    std::optional<nlohmann::json> payload;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--open-notification" && i + 1 < argc) {
            payload = nlohmann::json::parse(argv[i + 1], nullptr, false);
            if (payload->is_discarded()) {
                std::cerr << "trevanto: --open-notification needs a JSON payload\n";
                return 2;
            }
        }
    }
    if (payload) {
        int count = 1;
        QCoreApplication probe(count, argv);
        if (services::NotificationInbox::send(services::NotificationInbox::defaultName(), *payload)) return 0;
    }

    const std::unique_ptr<startup::StartupTiming> timing = startup::StartupTiming::fromEnvironment();
    registerMainStoryboard();
    // Series details loaded from the site are enriched from TheTVDB.
    registerTheTVDBEnrichment();
    // Resolved streams play in the player or on the connected Cast receiver.
    playback::registerPlayerHandOff();
    const int result = ui::applicationMain(argc, argv, [payload] {
        auto delegate = std::make_unique<AppDelegate>();
        // Runs once the event loop has started, after the launch sequence.
        dispatch::main().async([delegate = delegate.get(), payload] {
            delegate->listenForNotifications(payload);
            if (const char* ms = std::getenv("TREVANTO_QUIT_AFTER_MS")) {
                QTimer::singleShot(std::atoi(ms), qApp, &QCoreApplication::quit);
            }
        });
        return delegate;
    });
    if (timing) timing->finish();
    return result;
}
