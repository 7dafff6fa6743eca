/*
 * Unminimises a window, then shows it, raises it and asks for activation.
 */
#include "platform/ui/core/WindowRaise.h"

#include <QWidget>

namespace ui {

void bringWindowForward(QWidget& window) {
    // Only the minimised bit is cleared, so maximised or full-screen state stays.
    if (window.isMinimized()) window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (!window.isVisible()) window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace ui
