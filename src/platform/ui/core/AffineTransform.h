#pragma once

#include "platform/ui/core/Geometry.h"

#include <QTransform>

namespace ui {

// A 2D affine transform in the phone kit's row-vector form: a point (x, y) maps to
// (a·x + c·y + tx, b·x + d·y + ty). concat(t1, t2) applies t1 first, then t2.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform makeRotation(double radians);
    static AffineTransform concat(const AffineTransform& t1, const AffineTransform& t2);

    bool isIdentity() const { return *this == identity(); }
    Point apply(Point p) const { return Point(a * p.x() + c * p.y() + tx, b * p.x() + d * p.y() + ty); }
    // The same mapping as Qt's transform (Qt also uses row vectors).
    QTransform toQt() const { return QTransform(a, b, c, d, tx, ty); }
    // The transform scaled from 'this' toward 'to' by t (each coefficient linearly).
    static AffineTransform interpolate(const AffineTransform& from, const AffineTransform& to, double t);
    // Equal within a small tolerance, for values that went through trigonometry.
    bool isClose(const AffineTransform& other, double tolerance = 1e-9) const;

    bool operator==(const AffineTransform&) const = default;
};

}  // namespace ui
