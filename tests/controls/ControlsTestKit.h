#pragma once

#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/core/DisplayTraits.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>

// Readable rectangles and sizes in failure messages.
inline void PrintTo(const QRectF& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QSizeF& s, std::ostream* os) { *os << "(" << s.width() << " x " << s.height() << ")"; }

namespace controlstest {

// Puts the shared clock in manual mode and the screen traits back as they were, whatever
// the test did, also when an assertion failed.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedScale_ = ui::mainScreenScale();
        savedDirection_ = ui::userInterfaceLayoutDirection();
        ui::AnimationClock::shared().setManual(true);
    }
    void TearDown() override {
        ui::AnimationClock::shared().finishAll();
        ui::AnimationClock::shared().setManual(false);
        ui::setMainScreenScale(savedScale_);
        ui::setUserInterfaceLayoutDirection(savedDirection_);
    }
    // Moves the clock on in frames of 16 ms, as the screen would, so that animations started
    // by completions get their frames too.
    static void advance(int ms) {
        for (; ms > 0; ms -= 16) ui::AnimationClock::shared().advance(std::chrono::milliseconds(std::min(ms, 16)));
    }

private:
    double savedScale_ = 2;
    ui::LayoutDirection savedDirection_ = ui::LayoutDirection::leftToRight;
};

inline ::testing::AssertionResult sameColor(const QColor& a, const QColor& b) {
    if (a.rgba() == b.rgba()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.name(QColor::HexArgb).toStdString() << " vs "
                                         << b.name(QColor::HexArgb).toStdString();
}

}  // namespace controlstest
