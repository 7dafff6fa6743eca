#pragma once

#include <array>
#include <optional>
#include <string>

namespace ui {

// The pacing of a layer animation: a cubic Bézier from (0, 0) to (1, 1) through two control
// points. y values outside 0..1 are allowed (the curve then overshoots). The named functions
// carry their name, so a caller can tell which one it got.
class MediaTimingFunction {
public:
    enum class Name { linear, easeIn, easeOut, easeInEaseOut, defaultTiming };

    static MediaTimingFunction named(Name name);
    // Control points as the platform takes them, 32-bit floats.
    static MediaTimingFunction controlPoints(float c1x, float c1y, float c2x, float c2y);

    std::optional<Name> name() const { return name_; }
    // (c1x, c1y, c2x, c2y).
    std::array<float, 4> points() const { return points_; }
    // The progress of the value at a progress of time, both 0..1 at the ends.
    double valueAt(double time) const;

    bool operator==(const MediaTimingFunction&) const = default;

private:
    MediaTimingFunction(std::optional<Name> name, std::array<float, 4> points) : name_(name), points_(points) {}
    std::optional<Name> name_;
    std::array<float, 4> points_;
};

}  // namespace ui
