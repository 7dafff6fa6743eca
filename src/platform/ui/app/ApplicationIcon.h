#pragma once

#include <QIcon>

namespace ui {

// The app's icon: the icon theme's icon of the application id (the one the package installs,
// or a theme's own), else the copy built into the app.
QIcon applicationIcon();

// The copy built into the app, at every size it is drawn in.
QIcon bundledApplicationIcon();

}  // namespace ui
