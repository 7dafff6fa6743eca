#pragma once
// The font database read and the interface's fonts loaded, as the app does for its first screen
// at launch (a cost the start-up benchmark measures): a benchmark of a screen's steps does this
// once per process before its first frame, so that frame is the step's own.

#include "platform/ui/Font.h"

#include <QFontMetricsF>
#include <QString>

namespace benchsupport {

inline void loadInterfaceFonts() {
    for (const QFont& font : {ui::systemFont(15), ui::boldSystemFont(15)})
        QFontMetricsF(font).horizontalAdvance(QStringLiteral("Trevanto"));
}

}  // namespace benchsupport
