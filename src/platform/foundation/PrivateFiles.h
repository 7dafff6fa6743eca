#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// Where the app keeps what is the user's alone (the database, the download journal, the image
// cache, the settings), and how it makes those folders and files: folders of mode 0700, files of
// mode 0600, whatever the process's umask.
namespace privatefiles {

// This user's home folder: $HOME, else the home the user database names when it is a folder this
// user owns; empty when there is neither (nothing may then go to a shared place such as /tmp,
// where another user could have made the folder first).
std::filesystem::path homeFolder();
// The data folder: $TREVANTO_DATA_DIR, else $XDG_DATA_HOME/trevanto, else
// <home>/.local/share/trevanto; empty without a home.
std::filesystem::path dataFolder();
// The settings folder: $XDG_CONFIG_HOME/trevanto, else <home>/.config/trevanto; empty without a home.
std::filesystem::path configFolder();
// The cache folder: $XDG_CACHE_HOME/trevanto, else <home>/.cache/trevanto; empty without a home.
std::filesystem::path cacheFolder();

// Makes `folder` with the parents it lacks, each new one with mode 0700. An existing `folder` is
// set to 0700 too when `own` (a folder of the app's own, made by an earlier version with a wider
// mode); existing parents are left as they are. False with the reason in `error` when `folder`
// is not a folder afterwards.
bool makeFolder(const std::filesystem::path& folder, std::error_code& error, bool own = false);

// Makes an empty file of mode 0600 at `path` when nothing is there (not even a link), so that a
// program that creates it with a wider mode finds it made. False when nothing was made.
bool makeFileIfMissing(const std::string& path);

// Writes `bytes` to `path` through a new file of mode 0600 in the same folder (made with
// mkstemp: exclusively, under a fresh name, so no link planted beside it is followed) and an
// atomic rename, so the file is never readable by others, not even for a moment, and a reader
// never sees half of it. The folder is made (or set) as makeFolder() does for one of the app's own.
bool writeFile(const std::string& path, std::string_view bytes);

}  // namespace privatefiles
