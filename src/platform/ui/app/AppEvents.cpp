#include "platform/ui/app/AppEvents.h"

#include "platform/db/Error.h"
#include "platform/foundation/Log.h"

#include <sqlite3.h>

namespace ui {

namespace {

bool isDamage(int code) { return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB; }

}  // namespace

bool AppEvents::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::Error& error) {
        if (!isDamage(error.code())) throw;
        console::line(std::string("the store could not be read: ") + error.what());
        return true;
    }
}

}  // namespace ui
