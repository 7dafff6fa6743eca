#pragma once

#include "platform/ui/ActivationHold.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>

namespace ui {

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

    // Hands a key command to the screens on top (the last presented one and what it shows);
    // true when one acted on it. Nothing happens while an alert or a sheet holds the keyboard.
    bool performKeyCommand(KeyCommand command);

    // What the window shows changed (a screen came or went, an alert showed): the presses of
    // the click that led to it are over (`ActivationHold`).
    void screenChanged() { activationHold_.screenChanged(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Keys no widget took: Escape and Alt+Left (or the Back key) are key commands;
    // Ctrl+Shift+S stands for shaking the device.
    void keyPressEvent(QKeyEvent* event) override;
    // The mouse's back button anywhere in the window is the back command; presses that follow
    // a click while the screen change it started is under way are dropped (`ActivationHold`).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ViewController> root_;
    ActivationHold activationHold_;
};

}  // namespace ui
