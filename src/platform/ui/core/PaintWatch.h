#pragma once

#include <QWidget>

#include <functional>

namespace ui {

// Runs `action` once, when `widget` is next painted (as the paint of that frame reaches it);
// never when the widget goes before. One action waits per widget: a later call replaces the
// action still waiting.
void whenNextPainted(QWidget& widget, std::function<void()> action);

// Runs `action` once, when anything in the top-level `window` is next painted: the window
// itself, or any widget inside it (a window that children cover whole is never painted itself).
void whenNextPaintedInside(QWidget& window, std::function<void()> action);

}  // namespace ui
