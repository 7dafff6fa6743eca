#pragma once

#include "platform/ui/View.h"

#include <memory>

namespace ui {

class ViewController;

// A top-level window showing one root view controller (and what it presents).
class Window : public View {
    Q_OBJECT
public:
    // A window the size of the main screen unless a frame is given.
    explicit Window(const Rect& frame = {});
    ~Window() override;

    ViewController* rootViewController() const;
    // Replaces the root; the former root and what it presented leave and are deleted later.
    void setRootViewController(std::unique_ptr<ViewController> controller);
    // The root or the screen presented last over it.
    ViewController* topmostViewController() const;

    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static Window* keyWindow();

    void layoutSubviews() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Ctrl+Shift+S stands for shaking the device.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<ViewController> root_;
};

}  // namespace ui
