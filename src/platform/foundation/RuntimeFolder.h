#pragma once

#include <filesystem>

// The runtime folder ($XDG_RUNTIME_DIR) that Qt and the libraries under it expect a desktop
// session to set. A process started without one (a shell without a login session, su, a test
// display) makes Qt warn on the console and fall back to a folder in the shared temporary
// folder; the app gives itself a private one before Qt starts instead.
namespace privatefiles {

// When $XDG_RUNTIME_DIR is unset or empty, sets it to this user's login runtime folder
// (`<loginRoot>/<uid>`) when that is a folder of this user's with mode 0700, else to
// "runtime" in the app's cache folder, made with mode 0700. Gives the folder set, or an empty
// path when the variable was already set or there is no home for the cache folder.
std::filesystem::path provideRuntimeFolder(const std::filesystem::path& loginRoot = "/run/user");

}  // namespace privatefiles
