// The floor of a start: a QApplication and one painted QWidget of 375 x 667, nothing else. At
// its first paint it appends how long after its process's start that came, counted as the app
// counts its own first frame, to the file $TREVANTO_STARTUP_TIMING as one JSON line
// ({"first_frame_ms": N}), and ends. The start-up benchmark launches it beside the app, in the
// same display, as the reference of the app's figures.
#include "platform/foundation/ProcessStart.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class PaintedWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xf2, 0xf2, 0xf7));
        painter.end();
        if (painted_) return;
        painted_ = true;
        const auto elapsed = startup::millisecondsSinceProcessStart();
        const char* file = std::getenv("TREVANTO_STARTUP_TIMING");
        if (elapsed && file && *file)
            std::ofstream(file, std::ios::app) << "{\"first_frame_ms\": " << *elapsed << "}\n";
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PaintedWindow window;
    window.resize(375, 667);
    window.show();
    return QApplication::exec();
}
