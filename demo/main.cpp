// trevanto-demo-world: every service the app talks to, on 127.0.0.1, serving a generated
// catalogue. Writes the service settings that point at it to --env-file (shell syntax) and
// runs until it gets SIGINT or SIGTERM.
#include "world/DemoWorld.h"
#include "world/EnvironmentFile.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

void usage() {
    std::cerr << "usage: trevanto-demo-world [--env-file PATH] [--seed N] [--titles N]\n"
                 "  --titles N  the catalogue's size (default 300: 2 of every 5 series, the rest films);\n"
                 "              the demo account's lists and the calendar grow with it\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string envFile;
    demo::WorldOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--env-file" && i + 1 < argc) {
            envFile = argv[++i];
        } else if (arg == "--seed" && i + 1 < argc) {
            options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--titles" && i + 1 < argc) {
            char* end = nullptr;
            const long titles = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || titles < 1 || titles > 1000000) {
                usage();
                return 2;
            }
            options.series = static_cast<int>(titles * 2 / 5);
            options.films = static_cast<int>(titles) - options.series;
        } else {
            usage();
            return 2;
        }
    }

    // The server threads inherit this mask, so only sigwait below sees the stopSignals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Pictures are drawn off screen; the world never opens a window.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);

    demo::DemoWorld world(options);
    if (!envFile.empty() && !demo::writeEnvironmentFile(envFile, world.environment())) {
        std::cerr << "trevanto-demo-world: cannot write " << envFile << "\n";
        return 1;
    }
    int films = 0;
    for (const auto& title : world.catalogue().titles()) films += title.isSerie ? 0 : 1;
    const auto environment = world.environment();
    std::cout << "Demo world ready: " << films << " films and " << world.catalogue().titles().size() - films
              << " series on 127.0.0.1.\n";
    for (const auto& [name, value] : environment) {
        if (name == "TREVANTO_SITE_URL") std::cout << "  site: " << value << "\n";
    }
    // The demo's own accounts, which exist only in this world: said once, here, in full.
    std::cout << "  sign in as " << demo::DemoWorld::userName() << ", password " << demo::DemoWorld::password()
              << ", or, with lists of its own, " << demo::DemoWorld::otherUserName() << ", password "
              << demo::DemoWorld::otherPassword() << "\n"
              << "  captcha " << demo::DemoWorld::captchaAnswer()
              << " (the captcha image shows it too); the captcha alone and \"Modo invitado\" signs in as a guest\n"
              << std::flush;

    int received = 0;
    sigwait(&stopSignals, &received);
    std::cout << "Demo world stopped.\n";
    return 0;
}
