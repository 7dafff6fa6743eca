#pragma once

#include "platform/ui/controllers/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class NavigationBar;

// A stack of screens with a bar on top; the top screen is the one shown.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    explicit NavigationController(std::unique_ptr<ViewController> root = nullptr);

    void pushViewController(std::unique_ptr<ViewController> controller, bool animated);
    // Pops the top screen (not the root); it is deleted later. False when nothing was popped.
    bool popViewController(bool animated);
    void popToRootViewController(bool animated);
    ViewController* topViewController() const;
    std::vector<ViewController*> viewControllers() const;

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    void loadView() override;
    // Back (Alt+Left, the mouse's back button) presses the bar's back button when it shows one.
    bool performKeyCommand(KeyCommand command) override;

protected:
    std::vector<ViewController*> visibleChildren() const override;

private:
    void show(ViewController* incoming, ViewController* outgoing, bool animated);
    void layout();
    void refreshBar();
    NavigationBar* bar_ = nullptr;
    View* content_ = nullptr;
    std::vector<QPointer<ViewController>> stack_;
    bool barHidden_ = false;
};

}  // namespace ui
