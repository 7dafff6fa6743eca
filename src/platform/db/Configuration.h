#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace db {

class Database;
class ObjectSchema;

// How handles of the default database are opened: which file, at which schema version, whose
// mark it carries, what runs when the file is at an older version, and which types it stores.
struct Configuration {
    // The database file; empty means the default file (see defaultDatabasePath()).
    std::string path;
    // The version stored in the file (PRAGMA user_version). 0 opens the file at whatever
    // version it has and changes nothing.
    std::uint64_t schemaVersion = 0;
    // The mark of the program whose files these are (PRAGMA application_id), set when a file is
    // created. A file with another mark, or unmarked with tables that are not of `objectTypes`, is
    // another program's and is never written. 0: no mark is set or looked at.
    std::uint32_t applicationId = 0;
    // Runs inside a write transaction when an existing file is at an older version, with
    // that version; the new version is stored afterwards. May be empty.
    std::function<void(Database&, std::uint64_t oldVersion)> migration;
    // The stored types. Opening a handle creates the tables that are missing, so reads never
    // have to create one (which would wait for the write lock). A type left out still gets
    // its tables when it is first used.
    std::vector<const ObjectSchema*> objectTypes;
    // How long a statement waits for another connection's write before it fails. The GUI
    // thread waits less: its writes are short, and it must not freeze for seconds behind a
    // long write of a worker thread; a write that cannot start in time fails and its caller
    // reports the failure.
    std::chrono::milliseconds busyTimeout{10000};
    std::chrono::milliseconds mainThreadBusyTimeout{500};
};

// The default file: settings::databaseFile when set, else "default.sqlite" in the data folder
// (privatefiles::dataFolder()); empty when there is no data folder (no home).
std::string defaultDatabasePath();

}  // namespace db
