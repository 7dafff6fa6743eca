#include "platform/ui/controllers/Wait.h"

#include "platform/ui/view/View.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace ui {

namespace {

// The mark a view that shows a wait carries: a child object that goes with the view.
class WaitMark : public QObject {
public:
    WaitMark(View& view, std::shared_ptr<Wait> wait) : QObject(&view), wait_(std::move(wait)) {}
    const std::shared_ptr<Wait>& wait() const { return wait_; }

private:
    std::shared_ptr<Wait> wait_;
};

// Whether `view` is inside `root` with neither it nor a view between them hidden.
bool shownWithin(const View* view, const View& root) {
    for (; view && view != &root; view = view->superview()) {
        if (view->isHidden()) return false;
    }
    return view == &root;
}

}  // namespace

Wait::Wait(std::function<void()> onLeave) : onLeave_(std::move(onLeave)) {}

bool Wait::leave() {
    State expected = State::open;
    if (!state_.compare_exchange_strong(expected, State::left)) return false;
    if (auto handler = std::move(onLeave_)) handler();
    return true;
}

void Wait::end() {
    State expected = State::open;
    if (state_.compare_exchange_strong(expected, State::ended)) onLeave_ = nullptr;
}

void attachWait(View& view, std::shared_ptr<Wait> wait) {
    if (wait) new WaitMark(view, std::move(wait));  // owned by the view
}

bool leaveWaitsIn(View& root) {
    // Collected first: a leave handler may change the view tree.
    std::vector<std::shared_ptr<Wait>> waits;
    for (QObject* object : root.findChildren<QObject*>()) {
        auto* mark = dynamic_cast<WaitMark*>(object);
        if (!mark || !mark->wait()->open()) continue;
        if (!shownWithin(qobject_cast<View*>(mark->parent()), root)) continue;
        waits.push_back(mark->wait());
    }
    bool any = false;
    for (const auto& wait : waits) any = wait->leave() || any;
    return any;
}

void endWaitsOf(View& view) {
    for (QObject* object : view.children()) {
        if (auto* mark = dynamic_cast<WaitMark*>(object)) mark->wait()->end();
    }
}

}  // namespace ui
