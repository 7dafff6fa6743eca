/*
 * Builds and combines 4×4 transforms stored as sixteen named fields. toMatrix and fromMatrix copy
 * between those fields and a row-major array, so that concat and isClose can loop by index. Points
 * are row vectors multiplied on the left, which puts the translation in m41..m43 and makes
 * concat(a, b) apply a first.
 */
#include "platform/ui/core/Transform3D.h"

#include <cmath>

namespace ui {
namespace {

using Matrix = std::array<std::array<double, 4>, 4>;

Matrix toMatrix(const Transform3D& t) {
    return {{{t.m11, t.m12, t.m13, t.m14}, {t.m21, t.m22, t.m23, t.m24},
             {t.m31, t.m32, t.m33, t.m34}, {t.m41, t.m42, t.m43, t.m44}}};
}

Transform3D fromMatrix(const Matrix& m) {
    return {m[0][0], m[0][1], m[0][2], m[0][3], m[1][0], m[1][1], m[1][2], m[1][3],
            m[2][0], m[2][1], m[2][2], m[2][3], m[3][0], m[3][1], m[3][2], m[3][3]};
}

}  // namespace

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz) {
    Transform3D t;
    // Only the bottom row changes from identity, so (x, y, z, 1) times this becomes (x+tx, y+ty,
    // z+tz, 1).
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz) {
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

Transform3D Transform3D::makeRotation(double radians, double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    // An axis of length zero returns identity before the division below could produce NaN. Any
    // other length is normalised, so the axes (0, 0, 5) and (0, 0, 1) give the same rotation.
    if (length == 0) return identity();
    x /= length;
    y /= length;
    z /= length;
    const double c = std::cos(radians), s = std::sin(radians), k = 1 - c;
    Transform3D t;
    // For example, π/2 about (0, 0, 1) gives c=0, s=1 and k=1. Then m11=0, m12=1, m21=-1 and
    // m22=0, so the row (1, 0, 0) maps to (0, 1, 0).
    t.m11 = x * x * k + c;
    t.m12 = x * y * k + z * s;
    t.m13 = x * z * k - y * s;
    t.m21 = y * x * k - z * s;
    t.m22 = y * y * k + c;
    t.m23 = y * z * k + x * s;
    t.m31 = z * x * k + y * s;
    t.m32 = z * y * k - x * s;
    t.m33 = z * z * k + c;
    return t;
}

Transform3D Transform3D::concat(const Transform3D& a, const Transform3D& b) {
    const Matrix x = toMatrix(a), y = toMatrix(b);
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            // r = x·y, row times column. With row vectors, v·a·b applies a first. So translate
            // then scale also scales the translation.
            for (int k = 0; k < 4; ++k) sum += x[i][k] * y[k][j];
            r[i][j] = sum;
        }
    return fromMatrix(r);
}

bool Transform3D::isClose(const Transform3D& other, double tolerance) const {
    const Matrix x = toMatrix(*this), y = toMatrix(other);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::abs(x[i][j] - y[i][j]) > tolerance) return false;
    return true;
}

}  // namespace ui
