#include "platform/foundation/Log.h"

#include <cstdio>
#include <mutex>

namespace console {

void line(std::string_view text) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace console
