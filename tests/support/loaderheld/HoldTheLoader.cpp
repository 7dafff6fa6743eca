// A library whose constructor holds the dynamic loader: the C library runs a library's
// constructors under the loader's lock, so while this one waits, every other thread that opens
// a library, starts a thread or first uses a thread_local with a destructor waits too. It writes
// one byte to the descriptor named by $TESTKIT_LOADER_HELD_SIGNAL once it holds the lock, then
// waits for one byte on $TESTKIT_LOADER_HELD_RELEASE (testkit::LoaderHeld).
#include <cstdlib>

#include <unistd.h>

namespace {

__attribute__((constructor)) void holdTheLoader() {
    const char* signal = std::getenv("TESTKIT_LOADER_HELD_SIGNAL");
    const char* release = std::getenv("TESTKIT_LOADER_HELD_RELEASE");
    if (!signal || !release) return;
    char byte = 1;
    if (::write(std::atoi(signal), &byte, 1) != 1) return;
    while (::read(std::atoi(release), &byte, 1) < 0) {
    }
}

}  // namespace
