#pragma once

#include "platform/ui/controllers/Wait.h"

#include <functional>
#include <memory>

namespace ui {
class View;
}

// Covers the view with a dark blur layer (tag 99) and a 130-point spinner in the accent
// colour, centred in the view. Both are added on the main queue, in that order, so a hide
// posted after a show always finds them. Safe to call from any thread; the view is held
// weakly.
//
// The overlay is a wait the user can always leave (ui::Wait): Escape, the back command, the
// back button and the tab bar leave it. Leaving takes the overlays of the view down at once
// and runs `onLeave` (main queue); whoever waits checks the returned wait's `left()` when its
// answer comes, and a late answer of a wait that was left changes nothing on screen.
std::shared_ptr<ui::Wait> showLoadingOverlay(ui::View* view, std::function<void()> onLeave = {});

// Removes, on the main queue, every spinner and every view with tag 99 among the view's
// direct subviews. The waits they show end (from the main thread, at once): leaving them
// afterwards does nothing.
void hideLoadingOverlay(ui::View* view);

// The tag that marks the overlay's blur layer.
inline constexpr int kLoadingOverlayTag = 99;
