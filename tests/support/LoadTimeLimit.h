#pragma once

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace testkit {

// While it lives, a load the user waits for (support/LoadWait.h) ends by itself after `limit`
// instead of a little over a minute (TREVANTO_LOAD_TIME_LIMIT_MS); the earlier value comes
// back at its end.
class ShortLoadTimeLimit {
public:
    explicit ShortLoadTimeLimit(std::chrono::milliseconds limit) {
        if (const char* before = std::getenv(kName)) before_ = before;
        setenv(kName, std::to_string(limit.count()).c_str(), 1);
    }
    ~ShortLoadTimeLimit() {
        if (before_) setenv(kName, before_->c_str(), 1);
        else unsetenv(kName);
    }
    ShortLoadTimeLimit(const ShortLoadTimeLimit&) = delete;
    ShortLoadTimeLimit& operator=(const ShortLoadTimeLimit&) = delete;

private:
    static constexpr const char* kName = "TREVANTO_LOAD_TIME_LIMIT_MS";
    std::optional<std::string> before_;
};

}  // namespace testkit
