#include "platform/foundation/Log.h"

#include <QLoggingCategory>

#include <cstdio>
#include <mutex>

namespace console {
namespace {

// Off unless a logging rule switches it on (only warnings and above are on by default).
Q_LOGGING_CATEGORY(debugLines, "trevanto", QtWarningMsg)

void write(std::string_view text) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace

void line(std::string_view text) { write(text); }

bool debugEnabled() { return debugLines().isDebugEnabled(); }

void debug(std::string_view text) {
    if (debugEnabled()) write(text);
}

}  // namespace console
