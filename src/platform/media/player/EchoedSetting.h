#pragma once

#include <cmath>
#include <optional>
#include <type_traits>

namespace media {

// A setting the player makes in libmpv, which reports it back some time later (volume, mute,
// speed). A report can be older than the player's last setting: libmpv reads a property's value
// for its report before the report is taken from its queue, and the player may set another value
// in between. Such a report must not take the setting back, not even for a moment, while a change
// made outside the player (libmpv's own) is still followed.
//
// After a setting, reports are skipped until the one that brings it; a setting to the value
// libmpv last reported waits for none (libmpv reports no change to the value it last reported).
// Doubles compare to a ten-thousandth: libmpv keeps some of them as floats.
template <typename T>
class EchoedSetting {
public:
    explicit EchoedSetting(T value) : value_(value), reported_(value) {}

    const T& value() const { return value_; }

    // The player set `value` in libmpv; true when the setting changed.
    bool set(T value) {
        if (same(value, value_)) return false;
        value_ = value;
        awaited_ = same(value, reported_) ? std::nullopt : std::optional<T>(value);
        return true;
    }

    // libmpv reports `value`; true when the setting changed.
    bool report(T value) {
        reported_ = value;
        if (awaited_) {
            // An older setting's report, or the awaited one, which brings nothing new.
            if (same(value, *awaited_)) awaited_.reset();
            return false;
        }
        if (same(value, value_)) return false;
        value_ = value;
        return true;
    }

private:
    static bool same(T a, T b) {
        if constexpr (std::is_floating_point_v<T>)
            return std::abs(a - b) < 1e-4;
        else
            return a == b;
    }

    T value_;
    T reported_;
    std::optional<T> awaited_;
};

}  // namespace media
