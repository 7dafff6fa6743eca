#pragma once

#include "platform/ui/controllers/ViewController.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ui {

class Storyboard;

// A transition from one screen to a new one, handed to the source's prepare() before it
// happens so the source can pass data to the destination.
class StoryboardSegue {
public:
    StoryboardSegue(std::string identifier, ViewController& source, ViewController& destination)
        : identifier_(std::move(identifier)), source_(source), destination_(destination) {}

    const std::string& identifier() const { return identifier_; }
    ViewController& source() const { return source_; }
    ViewController& destination() const { return destination_; }
    // The destination as the screen class the source expects; null when it is another one.
    template <class T>
    T* destinationAs() const {
        return dynamic_cast<T*>(&destination_);
    }

private:
    std::string identifier_;
    ViewController& source_;
    ViewController& destination_;
};

enum class SegueKind {
    show,         // pushed on the source's navigation stack (presented when there is none)
    present,      // presented modally by the source
    replaceRoot,  // becomes the root of the source's window
};

// Scenes by identifier and segues between them. Screens build their scenes in code and
// register them under the storyboard's name; the app asks for scenes by identifier.
class Storyboard {
public:
    using Scene = std::function<std::unique_ptr<ViewController>()>;
    // Moves the prepared destination on screen; for custom segues.
    using Perform = std::function<void(ViewController& source, std::unique_ptr<ViewController> destination)>;

    // The storyboard of that name, created empty on first use.
    static Storyboard& named(const std::string& name);

    const std::string& name() const { return name_; }

    void registerScene(const std::string& identifier, Scene scene);
    bool hasScene(const std::string& identifier) const;
    void setInitialScene(const std::string& identifier) { initial_ = identifier; }
    const std::string& initialScene() const { return initial_; }

    // A new screen of the scene; null for an unknown identifier.
    std::unique_ptr<ViewController> instantiateViewController(const std::string& identifier);
    template <class T>
    std::unique_ptr<T> instantiate(const std::string& identifier) {
        auto controller = instantiateViewController(identifier);
        if (auto* typed = dynamic_cast<T*>(controller.get())) {
            controller.release();
            return std::unique_ptr<T>(typed);
        }
        return nullptr;
    }
    std::unique_ptr<ViewController> instantiateInitialViewController();

    // A segue from screens of scene `source` ("" for any scene) to a new screen of scene
    // `destination`.
    void registerSegue(const std::string& source, const std::string& identifier,
                       const std::string& destination, SegueKind kind);
    void registerSegue(const std::string& source, const std::string& identifier,
                       const std::string& destination, Perform perform);
    bool hasSegue(const std::string& source, const std::string& identifier) const;

    // Creates the destination, lets the source prepare it, then performs the segue.
    void performSegue(ViewController& source, const std::string& identifier, const std::any& sender);

    // Drops every scene and segue (tests build their own).
    void clear();

private:
    explicit Storyboard(std::string name) : name_(std::move(name)) {}
    struct Segue {
        std::string destination;
        SegueKind kind;
        Perform perform;
    };
    const Segue* findSegue(const std::string& source, const std::string& identifier) const;

    std::string name_;
    std::string initial_;
    std::map<std::string, Scene> scenes_;
    std::map<std::pair<std::string, std::string>, Segue> segues_;
};

}  // namespace ui
