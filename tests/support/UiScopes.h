#pragma once

#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/core/DeviceProfile.h"

namespace testkit {

// Puts the shared animation clock in manual mode for a scope and back to real time when the
// scope ends, also when an assertion failed on the way.
class ManualClock {
public:
    ManualClock() : clock_(ui::AnimationClock::shared()), wasManual_(clock_.isManual()) { clock_.setManual(true); }
    ~ManualClock() {
        clock_.finishAll();
        clock_.setManual(wasManual_);
    }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    ui::AnimationClock& operator*() { return clock_; }
    ui::AnimationClock* operator->() { return &clock_; }

private:
    ui::AnimationClock& clock_;
    bool wasManual_;
};

// Makes a device profile current for a scope and restores the previous one afterwards.
class DeviceProfileScope {
public:
    explicit DeviceProfileScope(ui::DeviceProfile profile) : previous_(ui::DeviceProfile::current()) {
        ui::DeviceProfile::setCurrent(std::move(profile));
    }
    ~DeviceProfileScope() { ui::DeviceProfile::setCurrent(previous_); }
    DeviceProfileScope(const DeviceProfileScope&) = delete;
    DeviceProfileScope& operator=(const DeviceProfileScope&) = delete;

private:
    ui::DeviceProfile previous_;
};

}  // namespace testkit
