#include "playback/DownloadsFolder.h"

#include <QDir>

namespace playback {

std::string downloadsFolder() {
    // Until the download engine names its base path, the Documents folder of the home directory.
    return QDir::home().filePath(QStringLiteral("Documents")).toStdString() + "/My Downloads";
}

}  // namespace playback
