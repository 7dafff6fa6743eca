#include "downloads/DownloadsViewController.h"
#include "metadata/TheTVDBEnrichment.h"
#include "model/CatalogueDatabase.h"
#include "playback/PlayerHandOff.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdlib>

// Starts the application window. TREVANTO_QUIT_AFTER_MS lets scripts check that the
// window comes up and the process exits cleanly.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("trevanto");
    // The catalogue database: the default file at the current schema version.
    configureCatalogueDatabase();
    // Series details loaded from the site are enriched from TheTVDB.
    registerTheTVDBEnrichment();
    // Resolved streams play in the player or on the connected Cast receiver.
    playback::registerPlayerHandOff();
    // The downloads screen, scene and segue "Descargas" of storyboard "Main".
    registerDownloadsScene();
    QLabel window("Trevanto");
    window.resize(375, 667);
    window.show();
    if (const char* ms = std::getenv("TREVANTO_QUIT_AFTER_MS")) {
        QTimer::singleShot(std::atoi(ms), &app, &QApplication::quit);
    }
    return QApplication::exec();
}
