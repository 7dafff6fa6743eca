#pragma once

namespace ui {
class View;
}

// Covers the view with a dark blur layer (tag 99) and a 130-point spinner in the accent
// colour, centred in the view. Both are added on the main queue, in that order, so a hide
// posted after a show always finds them. Safe to call from any thread; the view is held
// weakly.
void showLoadingOverlay(ui::View* view);

// Removes, on the main queue, every spinner and every view with tag 99 among the view's
// direct subviews.
void hideLoadingOverlay(ui::View* view);

// The tag that marks the overlay's blur layer.
inline constexpr int kLoadingOverlayTag = 99;
