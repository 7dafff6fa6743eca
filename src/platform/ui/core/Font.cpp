#include "platform/ui/core/Font.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <fontconfig/fontconfig.h>

#include <cmath>

namespace ui {

QFont systemFont(double points) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // One point is one device-independent pixel, as on the phone.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points))));
    font.setBold(false);
    return font;
}

QFont boldSystemFont(double points) {
    QFont font = systemFont(points);
    font.setBold(true);
    return font;
}

QFont italicSystemFont(double points) {
    QFont font = systemFont(points);
    font.setItalic(true);
    return font;
}

double pointSize(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
}

double lineHeight(const QFont& font) { return QFontMetricsF(font).lineSpacing(); }

std::future<void> preloadFontConfiguration() {
    // The toolkit's font database reads the same configuration through FcInit, which takes the
    // one loaded here once it is there (fontconfig keeps one current configuration per process).
    return std::async(std::launch::async, [] { FcInit(); });
}

}  // namespace ui
