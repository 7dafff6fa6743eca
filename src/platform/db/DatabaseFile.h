#pragma once

#include "platform/db/Configuration.h"

#include <cstdint>
#include <string>

namespace db {

// What the check of a database file before its first open found, and what it did.
struct DatabaseFileCheck {
    enum class Outcome {
        ready,              // usable as it is, or not there yet (the first open creates it)
        setAside,           // moved out of the way to `setAsidePath` (see `cause`)
        folderNotWritable,  // no file can be made in `folder`
        fileUnusable,       // the file cannot be opened, or must be set aside and cannot be moved
        newerSchema,        // made by a newer version of the program: left as it is, not to be opened
        noDataFolder,       // no path given and no data folder to put the file in (no home)
    };
    // Why something was set aside (or would have been, when it cannot be moved).
    enum class Cause {
        none,
        damaged,         // not a database, or it fails the check; the first open creates a new one
        notRegularFile,  // a FIFO, a device ...; `setAsideFrom` is the database or a journal file
        otherProgram,    // a database of another program; the first open creates a new one
    };
    Outcome outcome = Outcome::ready;
    Cause cause = Cause::none;
    std::string path;
    std::string folder;
    // What was moved (the database file, or one of its journal files alone) and where to.
    std::string setAsideFrom;
    std::string setAsidePath;
    // The schema version a newer file is at.
    std::uint64_t storedVersion = 0;
    // What was wrong (SQLite's or the system's words); empty when ready.
    std::string reason;
    // Whether SQLite's quick check read the whole file (not for a file as the app left it at its
    // last clean close, see cleanclose::closedCleanly, nor for one that never got that far).
    bool scanned = false;
};

// Checks the database file of `configuration` (its path, else defaultDatabasePath()) before
// anything opens it, once as the app starts. The folder must take new files (SQLite writes its
// journal beside the database); a missing one is made with mode 0700, and the app's data folder
// is set to it. What is at the path, and at the journal files' names, is opened
// without blocking and must be a regular file: SQLite waits forever on a FIFO. An existing file
// must be a database that passes `PRAGMA quick_check`, and, when the configuration has a mark,
// the program's own (FileOwner). The quick check, which reads the whole file, is left out when
// the file is exactly as the app left it at its last clean close (cleanclose::closedCleanly). A damaged file, another program's, or something that is no
// file is set aside with its journal files (setAsideDamagedFile) rather than opened, so its data
// is never overwritten and the app starts on a new file; a journal file alone that is no file is
// set aside by itself. A file at a newer schema version than the configuration's is left
// untouched. Only reads the database (a read-only connection). Writes one console line unless
// the file is ready.
DatabaseFileCheck checkDatabaseFile(const Configuration& configuration);

}  // namespace db
