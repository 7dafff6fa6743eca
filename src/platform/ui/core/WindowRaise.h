#pragma once

class QWidget;

namespace ui {

// Brings a top-level window forward: shown again when minimised (keeping whether it was
// maximised or full screen), raised above the others and given the keyboard focus.
void bringWindowForward(QWidget& window);

}  // namespace ui
