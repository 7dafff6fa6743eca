#pragma once

#include <optional>
#include <string>

// Moves a damaged file out of the way, beside itself, under a name that says when it was found:
// "<name>.damaged-YYYYMMDD-HHMMSS" (local time; "-2", "-3"... when that name is taken). Nothing
// overwrites it afterwards, so it can still be looked at or rescued. Gives the new path, or
// nullopt with the reason in `error` when the file could not be moved.
std::optional<std::string> setAsideDamagedFile(const std::string& path, std::string* error = nullptr);
