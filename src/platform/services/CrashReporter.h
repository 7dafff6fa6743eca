#pragma once

// The crash reporter of the desktop: starting it records that it started and nothing else
// (no report is collected or sent).
namespace services {

class CrashReporter {
public:
    static void start();
    static bool isStarted();
};

}  // namespace services
