/*
 * Stands in for dlopen() for the whole process and passes each call on to the next dlopen() in
 * lookup order. The exception is a file whose base name begins with "libmpv" or "libcurl" while a
 * matching guard lives: that load is sent to a name that is not installed. Each guard's
 * constructor raises a counter and its destructor lowers it, so guards can nest.
 */
#include "LibraryLoadFailure.h"

#include <atomic>
#include <cstring>

#include <dlfcn.h>

namespace {

std::atomic<int>& missing() {
    static std::atomic<int> count{0};
    return count;
}

std::atomic<int>& curlMissing() {
    static std::atomic<int> count{0};
    return count;
}

using Open = void* (*)(const char*, int);

Open systemOpen() {
    // RTLD_NEXT skips this definition; calling plain dlopen here would recurse into this function.
    // The lookup is done once.
    static const Open open = reinterpret_cast<Open>(::dlsym(RTLD_NEXT, "dlopen"));
    return open;
}

}  // namespace

namespace testkit {

LibmpvMissing::LibmpvMissing() { ++missing(); }
LibmpvMissing::~LibmpvMissing() { --missing(); }
LibcurlMissing::LibcurlMissing() { ++curlMissing(); }
LibcurlMissing::~LibcurlMissing() { --curlMissing(); }

}  // namespace testkit

extern "C" void* dlopen(const char* file, int mode) noexcept {
    const Open open = systemOpen();
    if (!open) return nullptr;
    if (file && (missing().load() > 0 || curlMissing().load() > 0)) {
        // Only the base name is matched: "/usr/lib/libmpv.so.2" is tested as "libmpv.so.2", and a
        // name with no slash is tested as it stands.
        const char* name = std::strrchr(file, '/');
        name = name ? name + 1 : file;
        // Opening an absent name leaves the loader's own failure and dlerror() text for the
        // caller.
        if (missing().load() > 0 && std::strncmp(name, "libmpv", 6) == 0) return open("libmpv-not-installed.so.0", mode);
        if (curlMissing().load() > 0 && std::strncmp(name, "libcurl", 7) == 0)
            return open("libcurl-not-installed.so.4", mode);
    }
    return open(file, mode);
}
