/*
 * Gives libcurl's functions as one table, loaded on the first call to curl() through a
 * function-local static, so the load and curl_global_init run once even when threads race to it.
 * When the library or any listed function is missing, every member is set instead to a local
 * function here that fails as libcurl does without memory. Callers therefore never test for null
 * members, and loops built on the multi interface end instead of waiting for transfers that never
 * run.
 */
#include "platform/foundation/LibCurl.h"

#include "platform/foundation/LateLibrary.h"

#include <chrono>
#include <cstdarg>
#include <thread>

namespace late {
namespace {

// What the functions do when the library is missing: fail, as libcurl does without memory.
CURLcode noGlobalInit(long) { return CURLE_FAILED_INIT; }
CURL* noEasyInit() { return nullptr; }
CURLcode noEasySetopt(CURL*, CURLoption, ...) { return CURLE_FAILED_INIT; }
CURLcode noEasyGetinfo(CURL*, CURLINFO, ...) { return CURLE_FAILED_INIT; }
void noEasyCleanup(CURL*) {}
const char* noEasyStrerror(CURLcode) { return "libcurl could not be loaded"; }
curl_slist* noSlistAppend(curl_slist*, const char*) { return nullptr; }
void noSlistFreeAll(curl_slist*) {}
CURLM* noMultiInit() { return nullptr; }
CURLMcode noMultiSetopt(CURLM*, CURLMoption, ...) { return CURLM_BAD_HANDLE; }
CURLMcode noMultiHandle(CURLM*, CURL*) { return CURLM_BAD_HANDLE; }
CURLMcode noMultiCleanup(CURLM*) { return CURLM_BAD_HANDLE; }
// Reports zero running transfers, so a loop that runs until the count reaches zero stops after one
// pass.
CURLMcode noMultiSocketAction(CURLM*, curl_socket_t, int, int* running) {
    if (running) *running = 0;
    return CURLM_BAD_HANDLE;
}
CURLMsg* noMultiInfoRead(CURLM*, int* queued) {
    if (queued) *queued = 0;
    return nullptr;
}
CURLMcode noMultiPerform(CURLM*, int* running) {
    if (running) *running = 0;
    return CURLM_BAD_HANDLE;
}
// Waits as a poll without events would, so that a loop around it does not spin.
CURLMcode noMultiPoll(CURLM*, curl_waitfd*, unsigned int, int timeoutMs, int* events) {
    if (events) *events = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return CURLM_BAD_HANDLE;
}
CURLMcode noMultiWakeup(CURLM*) { return CURLM_BAD_HANDLE; }

// Sets every member, so no caller ever sees a partly resolved table: load() drops the one it
// filled and returns this instead.
LibCurl missing() {
    LibCurl functions;
    functions.global_init = &noGlobalInit;
    functions.easy_init = &noEasyInit;
    functions.easy_setopt = &noEasySetopt;
    functions.easy_getinfo = &noEasyGetinfo;
    functions.easy_cleanup = &noEasyCleanup;
    functions.easy_strerror = &noEasyStrerror;
    functions.slist_append = &noSlistAppend;
    functions.slist_free_all = &noSlistFreeAll;
    functions.multi_init = &noMultiInit;
    functions.multi_setopt = &noMultiSetopt;
    functions.multi_add_handle = &noMultiHandle;
    // Adding and removing a handle have the same signature, so one failing function serves both.
    functions.multi_remove_handle = &noMultiHandle;
    functions.multi_cleanup = &noMultiCleanup;
    functions.multi_socket_action = &noMultiSocketAction;
    functions.multi_info_read = &noMultiInfoRead;
    functions.multi_perform = &noMultiPerform;
    functions.multi_poll = &noMultiPoll;
    functions.multi_wakeup = &noMultiWakeup;
    return functions;
}

LibCurl load() {
    const std::string soname = TREVANTO_LIBCURL_SONAME;
    void* library = open(soname);
    if (!library) return missing();
    LibCurl functions;
    Resolver resolve(library, soname);
// The table's names lack the prefix, which is put back here: easy_init is looked up as the symbol
// curl_easy_init.
#define TREVANTO_LIBCURL_RESOLVE(name) resolve(functions.name, "curl_" #name);
    TREVANTO_LIBCURL_FUNCTIONS(TREVANTO_LIBCURL_RESOLVE)
#undef TREVANTO_LIBCURL_RESOLVE
    if (!resolve.complete()) return missing();
    // Once per process, before any handle (libcurl's global set-up is not thread-safe).
    functions.global_init(CURL_GLOBAL_DEFAULT);
    return functions;
}

}  // namespace

const LibCurl& curl() {
    // C++ initialises a function-local static once, and threads calling meanwhile wait, so load()
    // and its curl_global_init run exactly once per process.
    static const LibCurl loaded = load();
    return loaded;
}

}  // namespace late
