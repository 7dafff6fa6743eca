#include "screens/CastShell.h"

namespace castshell {

namespace {
struct State {
    bool contextSetUp = false;
    bool expandedControls = false;
    Logger logger;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void setUpSharedContext() { state().contextSetUp = true; }

bool isSharedContextSetUp() { return state().contextSetUp; }

void enableExpandedControls() { state().expandedControls = true; }

void setLogger(Logger logger) { state().logger = std::move(logger); }

void log(const std::string& message, const std::string& function) {
    if (state().logger) state().logger(message, function);
}

std::unique_ptr<ui::ViewController> containerWithMiniControls(std::unique_ptr<ui::ViewController> screen) {
    return screen;
}

}  // namespace castshell
