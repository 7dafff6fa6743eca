/*
 * Builds rotations, and combines, blends and compares transforms in the row-vector form the header
 * describes.
 */
#include "platform/ui/core/AffineTransform.h"

#include <cmath>

namespace ui {

AffineTransform AffineTransform::makeRotation(double radians) {
    const double cosine = std::cos(radians), sine = std::sin(radians);
    // A positive angle maps (1, 0) to (cos, sin).
    return {cosine, sine, -sine, cosine, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t1, const AffineTransform& t2) {
    // The row vector is multiplied by t1, then by t2. Translation (10, 0) followed by scale 2
    // gives tx 20, so the origin lands at (20, 0).
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransform::interpolate(const AffineTransform& from, const AffineTransform& to, double t) {
    // Each coefficient is blended on its own, so halfway between two rotations is in general not a
    // rotation.
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return {mix(from.a, to.a), mix(from.b, to.b), mix(from.c, to.c),
            mix(from.d, to.d), mix(from.tx, to.tx), mix(from.ty, to.ty)};
}

bool AffineTransform::isClose(const AffineTransform& o, double tolerance) const {
    return std::abs(a - o.a) <= tolerance && std::abs(b - o.b) <= tolerance && std::abs(c - o.c) <= tolerance &&
           std::abs(d - o.d) <= tolerance && std::abs(tx - o.tx) <= tolerance && std::abs(ty - o.ty) <= tolerance;
}

}  // namespace ui
