#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace ui {

class View;

// One wait shown to the user (a loading overlay over a screen), shared by the code that waits
// and the view that shows it. The user may always leave a wait: Escape, the back command, the
// back button and the tab bar leave the waits of the screen they act on. Whoever waits checks
// `left()` when the answer comes: the late answer of a wait that was left changes nothing on
// screen. A wait whose answer came first (`end()`) is no longer leavable.
//
// Made on any thread; `leave` and `end` run on the main queue.
class Wait {
public:
    explicit Wait(std::function<void()> onLeave = {});

    // True once the user left it.
    bool left() const { return state_.load() == State::left; }
    // True until it was left or ended.
    bool open() const { return state_.load() == State::open; }

    // The user leaves it: marks it left and runs the leave handler, once; nothing when it was
    // over already. True when it was open.
    bool leave();
    // The answer came: the wait is over, and leaving it later does nothing.
    void end();

private:
    enum class State { open, left, ended };
    std::atomic<State> state_{State::open};
    std::function<void()> onLeave_;
};

// Marks `view` as the one that shows `wait` (the mark goes with the view).
void attachWait(View& view, std::shared_ptr<Wait> wait);

// Leaves every open wait shown by a view inside `root` that is not hidden within it; true when
// there was one. The key commands (Escape, back) and the containers call it on the screen
// they act on.
bool leaveWaitsIn(View& root);

// Ends every open wait attached to `view` itself (a loading overlay that is taken down).
void endWaitsOf(View& view);

}  // namespace ui
