#pragma once

#include <QPointer>
#include <QSize>
#include <QTimer>

class QWidget;

namespace ui {

// Holds a top-level window's frames while the window system is about to give it another size
// (it asked for full screen or to leave it). The window system answers some time later, and a
// frame drawn in between would be drawn for the old size into the window of the new one: under
// X with an OpenGL child, the old layout in a corner of a black window. The window system also
// keeps the window's last frame in the corner of the new size until the window draws again
// (on a loaded machine, seconds: the screen under the player at its old size, its bars beside
// the new ones). So while held, a black cover lies over the whole window and every frame drawn
// is black; the window draws itself again once it has a size other than the one it held at
// (laid out for it by then), or after `kLongestWait` when the window system keeps the size (it
// refused the state, or the state has the same size).
class ResizeHold {
public:
    static constexpr int kLongestWait = 1000;  // ms
    // The object name of the black cover (a plain widget over the window while it is held).
    static constexpr const char* kCoverName = "resizeHoldCover";

    explicit ResizeHold(QWidget& window);

    // Holds the window's frames until its size is no longer `from`.
    void hold(QSize from);
    // The window took `size` and was laid out for it.
    void resized(QSize size);
    bool isHolding() const { return from_.isValid(); }

private:
    void release();

    QWidget& window_;
    QSize from_;
    QTimer longestWait_;
    QPointer<QWidget> cover_;  // a child of the window
};

}  // namespace ui
