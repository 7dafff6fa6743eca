/*
 * Keeps one registry of scene factories and segues per storyboard name for the whole program, and
 * runs segues between screens. A segue is looked up first under the source screen's scene
 * identifier, then under the empty scene that stands for any scene. The destination is built from
 * its scene's factory and stamped with this storyboard and its scene identifier, so it can run
 * segues of its own. It is then handed to the source's prepare() and moved on screen, either by a
 * custom perform function or by its kind.
 */
#include "platform/ui/controllers/Storyboard.h"

#include "platform/foundation/Log.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Window.h"

#include <mutex>

namespace ui {

// Boards are created on first use and never removed, so the returned reference stays valid for the
// rest of the program. The constructor is private, which is why this uses new instead of
// make_unique.
Storyboard& Storyboard::named(const std::string& name) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<Storyboard>> boards;
    std::lock_guard lock(mutex);
    auto& slot = boards[name];
    if (!slot) slot.reset(new Storyboard(name));
    return *slot;
}

// Registering an identifier again replaces its factory. Screens already built from the old factory
// are not affected.
void Storyboard::registerScene(const std::string& identifier, Scene scene) {
    scenes_[identifier] = std::move(scene);
}

// This is true even for an identifier registered with an empty factory, which
// instantiateViewController still treats as unknown.
bool Storyboard::hasScene(const std::string& identifier) const { return scenes_.count(identifier) > 0; }

std::unique_ptr<ViewController> Storyboard::instantiateViewController(const std::string& identifier) {
    auto it = scenes_.find(identifier);
    if (it == scenes_.end() || !it->second) {
        console::line("Storyboard " + name_ + " has no scene with identifier " + identifier);
        return nullptr;
    }
    // The factory may return null. In that case nothing is stamped and null goes back to the
    // caller.
    auto controller = it->second();
    if (controller) {
        // Stamping the storyboard and scene lets the new screen call performSegue, and lets its
        // segues be found under its scene identifier.
        controller->storyboard_ = this;
        controller->scene_ = identifier;
    }
    return controller;
}

std::unique_ptr<ViewController> Storyboard::instantiateInitialViewController() {
    // With no initial scene set, this returns null without logging anything.
    if (initial_.empty()) return nullptr;
    return instantiateViewController(initial_);
}

void Storyboard::registerSegue(const std::string& source, const std::string& identifier,
                               const std::string& destination, SegueKind kind) {
    // A later registration for the same source and identifier replaces the earlier one, including
    // a custom one.
    segues_[{source, identifier}] = Segue{destination, kind, {}};
}

void Storyboard::registerSegue(const std::string& source, const std::string& identifier,
                               const std::string& destination, Perform perform) {
    // Custom segues are stored with kind show. performSegue runs perform before it looks at the
    // kind, so the kind is never used for them.
    segues_[{source, identifier}] = Segue{destination, SegueKind::show, std::move(perform)};
}

// Example: for source "list" and identifier "open", a segue under ("list","open") wins over one
// under ("","open"). The second is used only when the first is missing.
const Storyboard::Segue* Storyboard::findSegue(const std::string& source, const std::string& identifier) const {
    if (auto it = segues_.find({source, identifier}); it != segues_.end()) return &it->second;
    if (auto it = segues_.find({std::string(), identifier}); it != segues_.end()) return &it->second;
    return nullptr;
}

bool Storyboard::hasSegue(const std::string& source, const std::string& identifier) const {
    return findSegue(source, identifier) != nullptr;
}

void Storyboard::performSegue(ViewController& source, const std::string& identifier, const std::any& sender) {
    const Segue* found = findSegue(source.sceneIdentifier(), identifier);
    if (!found) {
        console::line("Screen has no segue with identifier " + identifier);
        return;
    }
    const Segue segue = *found;  // the registry may change while the segue runs
    auto destination = instantiateViewController(segue.destination);
    if (!destination) return;
    {
        // The prepared segue only refers to source and destination. Its scope ends before the
        // destination is moved out of its unique_ptr below.
        StoryboardSegue prepared(identifier, source, *destination);
        source.prepare(prepared, sender);
    }
    if (segue.perform) {
        segue.perform(source, std::move(destination));
        return;
    }
    switch (segue.kind) {
    case SegueKind::show:
        // show pushes onto the navigation stack the source is inside. Otherwise it pushes onto the
        // source itself when the source is a navigation controller. Failing both, it presents
        // modally.
        if (NavigationController* nav = source.navigationController()) {
            nav->pushViewController(std::move(destination), true);
            return;
        }
        if (auto* nav = qobject_cast<NavigationController*>(&source)) {
            nav->pushViewController(std::move(destination), true);
            return;
        }
        source.present(std::move(destination), true);
        return;
    case SegueKind::present:
        source.present(std::move(destination), true);
        return;
    case SegueKind::replaceRoot:
        // replaceRoot uses the source's window, or else the key window. With neither, the
        // destination is dropped when it goes out of scope.
        if (Window* window = source.window()) {
            window->setRootViewController(std::move(destination));
        } else if (Window* key = Window::keyWindow()) {
            key->setRootViewController(std::move(destination));
        }
        return;
    }
}

void Storyboard::clear() {
    scenes_.clear();
    segues_.clear();
    initial_.clear();
}

}  // namespace ui
