#pragma once

class QWidget;

namespace media {

// Makes a top-level window able to hold the player's OpenGL video from its start. Qt draws a
// window whose children include an OpenGL widget through an OpenGL surface; a window made
// without one is destroyed and made again (a new native window, a visible re-map) the first
// time such a widget is added to it. A hidden OpenGL widget, a child from before the window
// is first shown, gives the window that surface from the start; being hidden, it never makes
// an OpenGL context of its own. Call it before the window is first shown; nothing happens
// where the platform has no OpenGL (offscreen, minimal) or when the window was prepared.
void prepareWindowForVideo(QWidget& window);

}  // namespace media
