#pragma once

#include <functional>
#include <optional>
#include <string>

// A database file found damaged while the app runs: SQLite reported a malformed page (or a file
// that is not a database) to a read or a write, or the check after the launch's first frame
// failed. The damage is noted in a private file beside the database (`<file>.damage-noted`, mode
// 0600, holding SQLite's words), and the next launch's check (checkDatabaseFile) sets the file
// aside as damaged whatever its record of the last clean close says, and tells the user as for
// any damaged file.
namespace db::damage {

// Whether SQLite's (extended) result code means a damaged file.
bool isDamage(int code);

// Where the note of the database file at `databasePath` is kept.
std::string notePath(const std::string& databasePath);

// Notes that the file at `databasePath` is damaged (`reason`: what SQLite said); one console
// line, and the call of what `setWhenFirstNoted` gave, the first time in the process. Safe from
// any thread.
void note(const std::string& databasePath, const std::string& reason);
// What tells the user that a file was found damaged while the app runs: called once per file, on
// the thread that noted it, with the file's path.
void setWhenFirstNoted(std::function<void(const std::string& databasePath)> told);
// The reason noted for the file at `databasePath`; nothing when no damage is noted.
std::optional<std::string> noted(const std::string& databasePath);
// Forgets the note (the file was set aside).
void clear(const std::string& databasePath);

// Runs SQLite's quick check of the file at `databasePath` on the global queue, with a read-only
// connection; a fault found is noted. `done` (may be empty) then gets whether the file is sound,
// on that queue. For a launch that left the check out (the file as the app left it at
// its last clean close), soon after the first frame.
void checkInBackground(const std::string& databasePath, std::function<void(bool sound)> done = {});

}  // namespace db::damage
