#pragma once

#include "platform/ui/controllers/ActivationHold.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/controllers/ResizeHold.h"
#include "platform/ui/view/View.h"
#include "platform/ui/view/ViewHost.h"
#include "platform/ui/controllers/ViewController.h"

#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

// A top-level window showing one root view controller (and what it presents).
class Window : public View, public ViewHost {
    Q_OBJECT
public:
    // A window the size of the main screen unless a frame is given.
    explicit Window(const Rect& frame = {});
    ~Window() override;

    ViewController* rootViewController() const;
    // Replaces the root; the former root and what it presented leave and are deleted later.
    // The root's view is loaded and put in the window when the window is shown, or at once
    // when it is.
    void setRootViewController(std::unique_ptr<ViewController> controller);
    // The root or the screen presented last over it.
    ViewController* topmostViewController() const;

    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static Window* keyWindow();

    // Runs `action` once the window has drawn its first frame: at once when it has, or when it
    // is not shown; else on the main queue right after that frame, or after
    // `kFirstFrameWaitLimit` when the window system has not had it drawn by then (a window
    // that starts minimised). A screen's first appearance thus leaves work that can come a
    // frame later (reading long lists from the store) out of the launch's first frame.
    void afterFirstFrame(std::function<void()> action);
    bool hasDrawnFirstFrame() const { return firstFrameDrawn_; }
    static constexpr std::chrono::milliseconds kFirstFrameWaitLimit{250};

    void layoutSubviews() override;

    // Hands a key command to the screens on top (the last presented one and what it shows);
    // true when one acted on it. Nothing happens while an alert or a sheet holds the keyboard.
    bool performKeyCommand(KeyCommand command);

    // What the window shows changed (a screen came or went, an alert showed): the presses of
    // the click that led to it are over (`ActivationHold`), and the keyboard focus settles on
    // the screen now on top once control returns to the event loop.
    void screenChanged() override;
    // A screen finished appearing: once control returns to the event loop it takes the focus,
    // unless the focus is in it already: the control that last had it there when it comes
    // back, else its first useful control (`firstUsefulControl`).
    void screenAppeared(ViewController* screen);

    // A list shows its first items (a grid or table that was empty). A screen that had nothing
    // to give the focus when it arrived takes it now, and one that gave it to its first useful
    // control gives it to a list now before that control; unless a key was pressed since.
    void keyboardStopAppeared(View& stop) override;
    // The focused view's ring place changed (a grid's arrows moved its item).
    void focusRingMoved() override;
    // A field's editing ended: the keyboard goes on to the list after the field on the screen
    // on top (`handKeyboardOnAfterEditing`, FocusAfterEditing.h).
    bool handKeyboardOnAfterEditing(QWidget& field) override;
    // The ring around what has the focus; null before anything had it.
    const FocusRing* focusRing() const { return ring_; }

    // Shown: with the root's view in it.
    void setVisible(bool visible) override;

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;
    void resizeEvent(QResizeEvent* event) override;
    // The app asked for full screen or to leave it: the window's frames are held until the
    // window system gives it the new size (`ResizeHold`).
    void changeEvent(QEvent* event) override;
    // Keys no widget took: Escape closes what is on top (the escape command) or else goes back
    // (the back command, as Alt+Left and the Back key do); Ctrl+Shift+S stands for shaking
    // the device.
    void keyPressEvent(QKeyEvent* event) override;
    // The mouse's back button anywhere in the window is the back command; presses that follow
    // a click while the screen change it started is under way are dropped (`ActivationHold`);
    // Ctrl+Q closes the window (and so quits the app) whatever has the keyboard.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Tab and Shift+Tab: the next or previous stop of the screen on top (`focusChain`).
    bool focusNextPrevChild(bool next) override;

private:
    // The first frame was drawn (or the wait for it ran out): the work waiting for it goes to
    // the main queue.
    void releaseFirstFrameWork();
    // The root's view, loaded, fills the window (once).
    void attachRootView();

    // The view whose controls Tab goes through: the screen on top.
    QWidget* focusScope();
    void scheduleFocusSettle();
    void settleFocus();
    void focusChanged(QWidget* now);

    QPointer<ViewController> root_;
    ActivationHold activationHold_;
    ResizeHold resizeHold_{*this};
    QPointer<FocusRing> ring_;
    // The widgets of this window that had the focus, the latest last; a control of a
    // navigation bar with the screen the bar showed then (the bar's back button stands for
    // each screen of its stack in turn).
    struct FocusVisit {
        QPointer<QWidget> widget;
        QPointer<ViewController> barScreen;
    };
    std::deque<FocusVisit> focusHistory_;
    std::vector<QPointer<ViewController>> appeared_;
    // The screen that arrived with nothing to focus (its lists still empty).
    QPointer<ViewController> waitingForStop_;
    // The control that screen's settle gave the focus to, while lists may still fill before it.
    QPointer<QWidget> autoFocused_;
    bool settlePending_ = false;
    bool firstFrameDrawn_ = false;
    std::vector<std::function<void()>> afterFirstFrame_;
};

}  // namespace ui
