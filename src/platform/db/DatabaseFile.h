#pragma once

#include <string>

namespace db {

// What the check of a database file before its first open found, and what it did.
struct DatabaseFileCheck {
    enum class Outcome {
        ready,     // usable as it is, or not there yet (the first open creates it)
        setAside,           // not a database or damaged: moved to `setAsidePath`; the first open creates a new one
        folderNotWritable,  // no file can be made in `folder`
        fileUnusable,       // the file cannot be opened, or is damaged and cannot be moved
    };
    Outcome outcome = Outcome::ready;
    std::string path;
    std::string folder;
    std::string setAsidePath;
    // What was wrong (SQLite's or the system's words); empty when ready.
    std::string reason;
};

// Checks the database file at `path` before anything opens it, once as the app starts: the
// folder must take new files (SQLite writes its journal beside the database), and an existing
// file must be a database that passes `PRAGMA quick_check`. A damaged file is set aside with its
// journal files (setAsideDamagedFile) rather than opened, so its data is never overwritten and
// the app starts on a new file. Writes one console line unless the file is ready.
DatabaseFileCheck checkDatabaseFile(const std::string& path);

}  // namespace db
