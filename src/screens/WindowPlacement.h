#pragma once

#include <QRect>
#include <QSize>

#include <optional>
#include <string>
#include <vector>

class QWidget;
namespace ui {
class Window;
}

// Where the window stood when the app last ended: its screen (by name) and its normal
// geometry there (not full screen), in the desktop's coordinates. Kept in the user default
// kWindowPlacementKey between launches.
struct WindowPlacement {
    std::string screen;
    QRect geometry;
};

inline constexpr const char* kWindowPlacementKey = "windowPlacement";

// A screen the window may open on: its name, the area windows may take (its available
// geometry) and whether it is the primary one.
struct ScreenArea {
    std::string name;
    QRect available;
    bool primary = false;
};

// Where a window placed as `saved` opens now: on the screen of that name, else on the screen
// that holds the saved place's centre, else on the primary one; at the saved size, moved
// inside that screen's area if it stands partly outside it. Nothing (the default size and
// place) when the saved size is no longer within `minimum` and the screen's area, or there is
// no screen.
std::optional<QRect> restoredWindowRect(const WindowPlacement& saved, const std::vector<ScreenArea>& screens,
                                        QSize minimum);

// The placement kept in the user defaults; nothing when none is kept, it does not read, or a
// number lies out of range (a coordinate beyond 2^20 px either way, a size not within 1 to 2^20).
std::optional<WindowPlacement> keptWindowPlacement();

// Keeps the window's normal geometry (the one it comes back to from full screen or
// maximised) and its screen's name in the user defaults.
void keepWindowPlacement(const QWidget& window);

// Gives a top-level window that has not been shown yet the kept placement, when it still fits
// the desktop's screens (see restoredWindowRect); else the window keeps its default size and
// place. True when it was placed.
bool restoreWindowPlacement(ui::Window& window, QSize minimum);
