#pragma once

#include <QApplication>

namespace ui {

// The app's QApplication. An event handler that meets a damaged store (a db::Error of a
// malformed page or of a file that is no database, thrown by a read wherever the app reads the
// store) does not end the process through the event loop: the event counts as handled and the
// app goes on. The store has noted the damage by then (db::damage), so the next launch sets the
// file aside and says so. Any other exception goes on as before.
class AppEvents : public QApplication {
    Q_OBJECT
public:
    AppEvents(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
