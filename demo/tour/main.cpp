// trevanto-tour: the app on the offscreen platform, walked through by a script against the
// services the settings name (the demo world): each stop is photographed into --out, and the
// last line is the verdict. Exit status 0 when every step passed.
#include "Tour.h"

#include "metadata/TheTVDBEnrichment.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Application.h"
#include "playback/PlayerHandOff.h"
#include "screens/AppDelegate.h"
#include "screens/MainStoryboard.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    std::string out = "tour-screenshots";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--out" && i + 1 < argc) out = argv[++i];
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Downloads are kept under the home's Documents: the tour's go to a home inside the demo's
    // data folder, never to the user's own.
    if (const char* data = std::getenv("TREVANTO_DATA_DIR"); data && *data)
        setenv("HOME", (std::filesystem::path(data) / "home").c_str(), 1);
    QCoreApplication::setApplicationName("trevanto");
    QCoreApplication::setApplicationVersion(TREVANTO_VERSION);
    registerMainStoryboard();
    registerTheTVDBEnrichment();
    playback::registerPlayerHandOff();

    int status = 1;
    ui::applicationMain(argc, argv, [&] {
        auto delegate = std::make_unique<AppDelegate>();
        dispatch::main().async([&] {
            tour::Tour walk(out);
            std::string stop;
            for (const auto& step : tour::steps()) {
                std::cout << "  " << step.name << std::endl;
                if (!step.run(walk)) {
                    stop = step.name;
                    break;
                }
            }
            if (stop.empty() && !walk.failed()) {
                status = 0;
                std::cout << "Tour passed: " << tour::steps().size() << " steps, " << walk.screenshots().size()
                          << " screenshots in " << out << std::endl;
            } else {
                std::cout << "Tour FAILED at \"" << stop << "\": " << walk.failure() << std::endl;
            }
            QCoreApplication::exit(status);
        });
        return delegate;
    });
    return status;
}
