#pragma once

#include <QTransform>

#include <array>

namespace ui {

// A 4×4 layer transform in row-vector form (m41, m42, m43 translate; m34 gives perspective).
// concat(a, b) applies a first, then b.
struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

    static Transform3D identity() { return {}; }
    static Transform3D makeTranslation(double tx, double ty, double tz);
    static Transform3D makeScale(double sx, double sy, double sz);
    // Rotation by the angle about the axis; an axis of length zero gives the identity.
    static Transform3D makeRotation(double radians, double x, double y, double z);
    static Transform3D concat(const Transform3D& a, const Transform3D& b);

    bool isIdentity() const { return *this == identity(); }
    // The mapping of the plane z = 0 (perspective included), for drawing.
    QTransform toQt() const { return QTransform(m11, m12, m14, m21, m22, m24, m41, m42, m44); }
    bool isClose(const Transform3D& other, double tolerance = 1e-9) const;

    bool operator==(const Transform3D&) const = default;
};

}  // namespace ui
