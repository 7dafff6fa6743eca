#include "platform/ui/app/ApplicationIcon.h"

#include "platform/ui/app/Application.h"

#include <QFile>

namespace ui {

namespace {

constexpr int kBundledSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

}  // namespace

QIcon bundledApplicationIcon() {
    QIcon icon;
    for (int size : kBundledSizes) {
        const QString file = QStringLiteral(":/icons/%1.png").arg(size);
        if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
    }
    return icon;
}

QIcon applicationIcon() {
    const QString name = QString::fromStdString(Bundle::main().bundleIdentifier());
    return QIcon::fromTheme(name, bundledApplicationIcon());
}

}  // namespace ui
