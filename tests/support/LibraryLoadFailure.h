#pragma once

namespace testkit {

// While one lives, dlopen() cannot load libmpv in this process: a library whose name begins with
// "libmpv" is looked for under a name no system has, so the caller gets the dynamic loader's own
// failure and its dlerror() text, as on a machine without the library. Every other library loads
// as usual. (The program that uses this class links the test kit's dlopen(), which takes the
// place of the C library's for every caller in the program and hands every other call on.)
// libmpv stays loaded once a process has loaded it, so a test that needs it missing runs in a
// child process (runChildTest) and makes one of these before anything loads the player.
class LibmpvMissing {
public:
    LibmpvMissing();
    ~LibmpvMissing();
    LibmpvMissing(const LibmpvMissing&) = delete;
    LibmpvMissing& operator=(const LibmpvMissing&) = delete;
};

// The same for libcurl, which the HTTP client loads with its first request.
class LibcurlMissing {
public:
    LibcurlMissing();
    ~LibcurlMissing();
    LibcurlMissing(const LibcurlMissing&) = delete;
    LibcurlMissing& operator=(const LibcurlMissing&) = delete;
};

}  // namespace testkit
