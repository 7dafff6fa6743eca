#include "PeakMemory.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace testkit {
namespace {

// A "Name:   1234 kB" line of /proc/self/status, in KiB; throws when it is not there (the test
// then fails rather than pass on a figure nobody read).
long statusKiB(const std::string& name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    }
    throw std::runtime_error("no " + name + " in /proc/self/status");
}

}  // namespace

PeakGrowth::PeakGrowth() {
    std::ofstream("/proc/self/clear_refs") << "5";
    startKiB_ = statusKiB("VmRSS");
}

double PeakGrowth::mebibytes() const {
    return static_cast<double>(statusKiB("VmHWM") - startKiB_) / 1024.0;
}

}  // namespace testkit
