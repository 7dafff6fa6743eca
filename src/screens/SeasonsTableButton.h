#pragma once

namespace ui {
class ViewController;
}

// The segue from the episodes screen to the seasons table of the same series.
inline constexpr const char* seasonsTableSegue = "Temporadas";

// Puts a "Temporadas" bar button before the screen's right bar button items; a click performs
// the segue to the seasons table.
void appendSeasonsTableButton(ui::ViewController& screen);
