#pragma once

namespace ui {
class NavigationItem;
}

// Appends the Cast button (24 by 24 points, in the accent colour) after the navigation item's
// right bar button items, as the catalogue tab and the lists screen show it.
void appendCastButton(ui::NavigationItem& item);
