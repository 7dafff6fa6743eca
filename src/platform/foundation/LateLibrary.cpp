/*
 * Wraps dlopen and dlsym so that a library that will not load, or a symbol it lacks, yields a null
 * result and exactly one console line, which Resolver and callers turn into a missing table.
 */
#include "platform/foundation/LateLibrary.h"

#include "platform/foundation/Log.h"

#include <dlfcn.h>

namespace late {

void* open(const std::string& soname) {
    void* library = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = ::dlerror();
        console::line("cannot load " + soname + (error ? std::string(": ") + error : std::string()));
    }
    return library;
}

void* symbol(void* library, const std::string& soname, const char* name) {
    // A null library gives null here without a second line, since open() has already reported the
    // failed load.
    void* address = library ? ::dlsym(library, name) : nullptr;
    if (!address && library) console::line("cannot find " + std::string(name) + " in " + soname);
    return address;
}

}  // namespace late
