#pragma once

#include <QColor>

// The platform's named system colours, as the controls' defaults refer to them.
namespace ui::systemColor {

inline QColor black() { return QColor::fromRgbF(0, 0, 0, 1); }
inline QColor white() { return QColor::fromRgbF(1, 1, 1, 1); }
inline QColor gray() { return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1); }
inline QColor lightGray() { return QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3, 1); }
inline QColor red() { return QColor::fromRgbF(1, 0, 0, 1); }
inline QColor blue() { return QColor::fromRgbF(0, 0, 1, 1); }
inline QColor clear() { return QColor::fromRgbF(0, 0, 0, 0); }
// A grey of the given white level and alpha.
inline QColor whiteLevel(double white, double alpha) {
    return QColor::fromRgbF(static_cast<float>(white), static_cast<float>(white), static_cast<float>(white),
                            static_cast<float>(alpha));
}

}  // namespace ui::systemColor
