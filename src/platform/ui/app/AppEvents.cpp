/*
 * Wraps each event dispatch: a db::Error whose code marks store damage is logged and the event
 * reported handled, so the loop goes on; other exceptions are rethrown unchanged.
 */
#include "platform/ui/app/AppEvents.h"

#include "platform/db/DamageNote.h"
#include "platform/db/Error.h"
#include "platform/foundation/Log.h"

namespace ui {

bool AppEvents::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::Error& error) {
        if (!db::damage::isDamage(error.code())) throw;
        console::line(std::string("the store could not be read: ") + error.what());
        return true;
    }
}

}  // namespace ui
