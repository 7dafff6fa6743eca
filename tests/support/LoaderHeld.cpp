/*
 * The constructor makes two pipes and passes their descriptor numbers through environment
 * variables to the test library. It starts the limit thread, then the loader thread, and blocks
 * until a byte or end-of-file arrives on the signal pipe. release() ends the hold by writing one
 * byte to the release pipe, and the limit thread calls it if nothing else has before `limit`.
 */
#include "LoaderHeld.h"

#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace testkit {

LoaderHeld::LoaderHeld(std::chrono::milliseconds limit) {
    // If a pipe cannot be made, no thread starts and the hold never begins.
    if (::pipe(signal_) != 0 || ::pipe(release_) != 0) return;
    ::setenv("TESTKIT_LOADER_HELD_SIGNAL", std::to_string(signal_[1]).c_str(), 1);
    ::setenv("TESTKIT_LOADER_HELD_RELEASE", std::to_string(release_[0]).c_str(), 1);
    // Started first: a thread started while the loader is held waits for it.
    limit_ = std::thread([this, limit] {
        std::unique_lock lock(mutex_);
        // With the predicate, this returns false only when `limit` ran out and released_ was still
        // false.
        if (!releasedChanged_.wait_for(lock, limit, [this] { return released_.load(); })) {
            // The lock is dropped first because release() takes mutex_ itself.
            lock.unlock();
            release();
        }
    });
    loader_ = std::thread([] { ::dlopen(TESTKIT_LOADER_HELD_LIBRARY, RTLD_NOW | RTLD_LOCAL); });
    char byte = 0;
    // The loop repeats only while read() fails, for example when a signal interrupts it.
    while (::read(signal_[0], &byte, 1) < 0) {
    }
}

LoaderHeld::~LoaderHeld() {
    release();
    if (loader_.joinable()) loader_.join();
    if (limit_.joinable()) limit_.join();
    for (int fd : {signal_[0], signal_[1], release_[0], release_[1]})
        if (fd >= 0) ::close(fd);
}

void LoaderHeld::release() {
    {
        std::lock_guard lock(mutex_);
        // exchange() lets only the first caller go on, so the release byte is written at most
        // once.
        if (released_.exchange(true)) return;
    }
    releasedChanged_.notify_all();
    const char byte = 1;
    if (release_[1] >= 0) (void)!::write(release_[1], &byte, 1);
}

}  // namespace testkit
