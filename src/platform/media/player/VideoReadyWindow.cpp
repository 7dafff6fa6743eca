/*
 * Adds one hidden OpenGL child under a fixed name to a window, skipping platforms without OpenGL.
 */
#include "platform/media/player/VideoReadyWindow.h"

#include <QGuiApplication>
#include <QOpenGLWidget>

namespace media {

namespace {

constexpr const char* kHolderName = "videoSurfaceHolder";

}  // namespace

void prepareWindowForVideo(QWidget& window) {
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return;
    // The named direct child marks the window as prepared, so a second call adds no second holder.
    if (window.findChild<QOpenGLWidget*>(kHolderName, Qt::FindDirectChildrenOnly)) return;
    auto* holder = new QOpenGLWidget(&window);  // a child: the window owns it
    holder->setObjectName(kHolderName);
    holder->setFocusPolicy(Qt::NoFocus);
    // Click-through and unfocusable, it never takes input from the window's own widgets.
    holder->setAttribute(Qt::WA_TransparentForMouseEvents);
    holder->hide();
}

}  // namespace media
