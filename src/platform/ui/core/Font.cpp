#include "platform/ui/core/Font.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>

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

FontPreload::FontPreload() {
    std::future<bool> application = application_.get_future();
    loaded_ = std::async(std::launch::async, [application = std::move(application)]() mutable {
        // The toolkit reads the same configuration through FcInit, which takes the one loaded
        // here once it is there (fontconfig keeps one current configuration per process).
        FcInit();
        // The toolkit's font database is safe to use from any thread; filled here, the first
        // text on the GUI thread only picks its font from it.
        if (application.get()) QFontDatabase::families();
    });
}

FontPreload::~FontPreload() {
    release(false);
    wait();
}

void FontPreload::applicationMade() { release(true); }

void FontPreload::release(bool applicationMade) {
    if (released_) return;
    released_ = true;
    application_.set_value(applicationMade);
}

void FontPreload::wait() {
    if (loaded_.valid()) loaded_.wait();
}

}  // namespace ui
