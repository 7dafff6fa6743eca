#include "platform/ui/accessibility/ReaderState.h"

#include <QCoreApplication>

namespace ui {

ReaderState::ReaderState(QObject* application) : QObject(application) {}

ReaderState* ReaderState::current() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return nullptr;
    if (auto* state = application->findChild<ReaderState*>(QString(), Qt::FindDirectChildrenOnly)) return state;
    // Owned by the application, as its child.
    return new ReaderState(application);
}

}  // namespace ui
