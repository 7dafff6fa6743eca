#pragma once

#include <memory>
#include <string>

// The record of a database file as the app left it at its last clean close, which lets the
// launch check skip SQLite's quick check (a read of the whole file) when nothing has touched
// the file since. When the last handle of a file in the process closes (SQLite then copies the
// write-ahead log into the file and deletes it), the file's device, inode, size and change and
// modification times go into a private file beside it (`<file>.clean-close`, mode 0600). The
// first open of the file in a process removes the record, so after a crash or any exit without
// that close there is none; a file changed by anything else no longer matches it.
namespace db::cleanclose {

// Where the record of the database file at `databasePath` is kept.
std::string recordPath(const std::string& databasePath);

// Held by every open handle of the database file at `databasePath` (a link is resolved): the
// first use of a file in the process removes its record, and when the last use ends the record
// is written, unless the file's write-ahead log or rollback journal still holds anything.
std::shared_ptr<void> use(const std::string& databasePath);

// Whether the file at `databasePath` is exactly as its record says the app left it: a record
// of the user's own that is a regular file (a link is not followed), well formed, matching the
// file's state, with no write-ahead log or rollback journal holding anything. False whenever in
// doubt.
bool closedCleanly(const std::string& databasePath);

}  // namespace db::cleanclose
