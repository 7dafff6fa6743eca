#pragma once

namespace ui {
class View;
class VisualEffectView;
}  // namespace ui

// The view itself when it is a visual-effect view, else the first one found in a
// depth-first, pre-order walk of its subviews; null when there is none. Main thread only.
ui::VisualEffectView* firstVisualEffectView(ui::View& view);
