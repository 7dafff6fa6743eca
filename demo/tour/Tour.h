#pragma once

#include "platform/ui/controllers/Window.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tour {

// A scripted walk through the running app: waits for what the user would see, presses what
// the user would press and photographs the window. Used by `run.sh --demo` without a display
// and by scripts/screenshots.sh.
class Tour {
public:
    explicit Tour(std::string outputDirectory);

    ui::Window* window() const;
    // The screen on top (the root or what it presents), as T; null when it is another one.
    template <class T>
    T* top() const {
        return window() ? dynamic_cast<T*>(window()->topmostViewController()) : nullptr;
    }
    template <class T>
    T* root() const {
        return window() ? dynamic_cast<T*>(window()->rootViewController()) : nullptr;
    }

    // Runs the event loop until the condition holds; false (and the tour fails) after the time-out.
    bool waitFor(const std::function<bool()>& condition, const std::string& what,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Lets animations and queued work settle.
    void settle(std::chrono::milliseconds duration = std::chrono::milliseconds(600));
    // Writes the window as <output>/<name>.png, and the same window widened to 1024 x 768 as
    // <output>/<name>-1024.png.
    bool shoot(const std::string& name);

    bool fail(const std::string& why);
    bool failed() const { return !failure_.empty(); }
    const std::string& failure() const { return failure_; }
    const std::vector<std::string>& screenshots() const { return shots_; }
    const std::string& outputDirectory() const { return output_; }

    static constexpr ui::Size kWideWindow{1024, 768};

private:
    bool write(const std::string& name);
    std::string output_;
    std::vector<std::string> shots_;
    std::string failure_;
};

// One stop of the tour: a name for the verdict and what it does (false when it failed).
struct Step {
    std::string name;
    std::function<bool(Tour&)> run;
};

// Every step, in order. Each screen's steps are listed in TourSteps.cpp.
std::vector<Step> steps();

}  // namespace tour
