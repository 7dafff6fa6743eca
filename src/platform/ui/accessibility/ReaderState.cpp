#include "platform/ui/accessibility/ReaderState.h"

#include <QCoreApplication>
#include <QEvent>

namespace ui {

ReaderState::ReaderState(QObject* application) : QObject(application) { application->installEventFilter(this); }

bool ReaderState::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        // Seen again by each widget it is passed up to: only whether the user acted since a
        // moment matters, not how often.
        ++userActions_;
        break;
    default:
        break;
    }
    return false;
}

ReaderState* ReaderState::current() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return nullptr;
    if (auto* state = application->findChild<ReaderState*>(QString(), Qt::FindDirectChildrenOnly)) return state;
    // Owned by the application, as its child.
    return new ReaderState(application);
}

}  // namespace ui
