#pragma once

#include "platform/db/Configuration.h"

#include <string>

struct sqlite3;

namespace db {

// Whose database an open file is, told from the mark in its header (PRAGMA application_id) and
// from its tables. Only reads: takes no lock, changes nothing.
struct FileOwner {
    enum class Verdict {
        ours,        // carries the configured mark (or no mark is configured)
        unmarked,    // no mark, and nothing in it but tables of the configured types, each with
                     // the columns stored in it: the app's from before the mark, or a new file
        otherProgram,
    };
    Verdict verdict = Verdict::ours;
    // What gives another program's file away; empty otherwise.
    std::string reason;
};

// Throws db::Error when the file cannot be read.
FileOwner fileOwner(sqlite3* connection, const Configuration& configuration);

}  // namespace db
