#pragma once

namespace ui {
class NavigationItem;
}

// Appends the Cast button (24 by 24 points, in the accent colour) after the navigation item's
// right bar button items. Until the Cast sender's own button is part of the app, the button
// is a drawn Cast glyph that does nothing when clicked.
void appendCastButton(ui::NavigationItem& item);
