#pragma once
// The main of a benchmark of the app's screens: Qt's offscreen platform when there is no display,
// the app's storyboard registered, and the font database read and the interface's fonts loaded
// before the first case, as the app does for its first screen at launch (a cost the start-up
// benchmark measures), so a case's first frame is its screen's own.

#include "support/WorkFolder.h"

#include "platform/ui/core/Font.h"
#include "screens/MainStoryboard.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QString>

#include <cstdlib>
#include <filesystem>

namespace benchsupport {

inline int runScreenBenchmarks(int argc, char** argv, const std::filesystem::path& folder) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    registerMainStoryboard();
    for (const QFont& font : {ui::systemFont(15), ui::boldSystemFont(15)})
        QFontMetricsF(font).horizontalAdvance(QStringLiteral("Trevanto"));
    return runAndRemove(argc, argv, folder);
}

}  // namespace benchsupport
