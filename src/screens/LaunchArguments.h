#pragma once

#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// What the command line asks of a launch, read with QCommandLineParser before the toolkit starts:
//   -h, --help                    the usage on standard output, exit status 0
//   -v, --version                 "trevanto <version>" on standard output, exit status 0
//   --open-notification <JSON>    a push payload for the running app (or for this one)
//   [address]                     what the desktop entry hands over (its %u): a web address,
//                                 taken as the payload {"url": address}, or a payload as JSON
// An unknown option, an option without its value, a payload that is no JSON object, an argument
// that is neither an address nor a payload, or more than one argument: an error line and the
// usage on standard error, exit status 2. The toolkit's own options (-platform, -display, ...)
// are let through for it, unlisted.
struct LaunchArguments {
    enum class Action { start, printHelp, printVersion, refuse };

    Action action = Action::start;
    // What to print: the usage or the version (standard output), or the error and the usage
    // (standard error) for `refuse`.
    std::string text;
    // --open-notification's payload.
    std::optional<nlohmann::json> notification;
    // The address or payload handed over as the argument.
    std::optional<nlohmann::json> handed;

    // The exit status of a launch that ends here: 0 after help or version, 2 after an error.
    int exitStatus() const { return action == Action::refuse ? 2 : 0; }
};

// `arguments` is the whole command line, the program first.
LaunchArguments parseLaunchArguments(const QStringList& arguments);

// The command line of main() as a list.
QStringList commandLineOf(int argc, char** argv);
