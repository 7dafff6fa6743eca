#include "platform/ui/core/PaintWatch.h"

#include <QCoreApplication>
#include <QEvent>

namespace ui {

namespace {

// A child of the watched widget, so it goes with it (and stops filtering with it).
class PaintWatcher : public QObject {
public:
    // `inside`: any widget of the watched window counts, watched from the application's events.
    PaintWatcher(QWidget& widget, std::function<void()> action, bool inside)
        : QObject(&widget), widget_(widget), action_(std::move(action)), inside_(inside) {
        if (inside_) {
            QCoreApplication::instance()->installEventFilter(this);
        } else {
            setObjectName(kName);
            widget.installEventFilter(this);
        }
    }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    static constexpr const char* kName = "ui.PaintWatcher";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !action_ || !counts(watched)) return false;
        auto action = std::move(action_);
        action_ = nullptr;
        setObjectName(QString());
        watched->removeEventFilter(this);
        if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
        deleteLater();
        action();
        return false;
    }

private:
    bool counts(QObject* watched) const {
        if (!inside_) return watched == &widget_;
        const auto* painted = qobject_cast<QWidget*>(watched);
        return painted && painted->window() == &widget_;
    }

    QWidget& widget_;
    std::function<void()> action_;
    bool inside_;
};

}  // namespace

void whenNextPainted(QWidget& widget, std::function<void()> action) {
    for (QObject* child : widget.children()) {
        if (child->objectName() == PaintWatcher::kName) {
            if (auto* watcher = dynamic_cast<PaintWatcher*>(child)) {
                watcher->setAction(std::move(action));
                return;
            }
        }
    }
    new PaintWatcher(widget, std::move(action), false);  // owned by the widget (its Qt parent)
}

void whenNextPaintedInside(QWidget& window, std::function<void()> action) {
    if (!QCoreApplication::instance()) return;
    new PaintWatcher(window, std::move(action), true);  // owned by the window (its Qt parent)
}

}  // namespace ui
