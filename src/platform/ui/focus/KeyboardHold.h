#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

class View;

// Holds the keyboard for a view while it is on screen (an alert, a sheet): the view takes the
// focus of its window when it is shown and gets every key typed meanwhile, so nothing reaches
// the field behind it, and the focus goes back when it is hidden or released. The field behind
// keeps editing, as behind a popup. The handler sees each key press; keys it leaves are dropped.
class KeyboardHold : public QObject {
    Q_OBJECT
public:
    using KeyHandler = std::function<void(const QKeyEvent& event)>;

    // The hold belongs to the view (a child QObject); it takes the keyboard at once when the
    // view is visible, else when it is shown.
    static KeyboardHold* install(View& view, KeyHandler handler);
    // Gives the keyboard back and holds it no more, even if the view is shown again.
    void release();
    bool isHolding() const { return holding_; }
    // Whether a view inside `window` holds the keyboard now.
    static bool isHeldIn(const QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardHold(View& view, KeyHandler handler);
    void take();
    void giveBack();

    QPointer<QWidget> view_;
    KeyHandler handler_;
    // The widget that had the focus when the hold took it, and the one that had it before any
    // hold of the window (the field under a stack of alerts).
    QPointer<QWidget> previous_;
    QPointer<QWidget> original_;
    bool holding_ = false;
    bool released_ = false;
};

}  // namespace ui
