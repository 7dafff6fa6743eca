#pragma once

#include <string>

namespace late {

// Opens a shared library by its soname when a feature first needs it (dlopen, symbols bound
// at once, kept local to it), so the app starts without it and without everything it pulls in.
// The library stays loaded for the rest of the process: libraries that start threads of their
// own cannot be unloaded safely. Null when it cannot be loaded, with one console line.
void* open(const std::string& soname);

// The address of `symbol` in `library` (or a library it depends on); null, with one console
// line naming it, when it is missing.
void* symbol(void* library, const std::string& soname, const char* symbol);

}  // namespace late
