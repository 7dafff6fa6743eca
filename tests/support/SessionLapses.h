#pragma once

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "site/SessionLapse.h"

#include <optional>

namespace testkit {

// While it lives the user is signed in ("logged") and every lapse the app reports is counted;
// each lapse is reported once until the next sign-in, so `rearm()` makes the next one count
// again. It hands "logged" and the lapse report back as it found them.
class SessionLapses {
public:
    explicit SessionLapses(bool signedIn = true) {
        if (UserDefaults::standard().contains("logged")) logged_ = UserDefaults::standard().boolean("logged");
        UserDefaults::standard().set("logged", signedIn);
        site::sessionRestored();
        token_ = NotificationCenter::defaultCenter().addObserver(site::kSessionLapsedNotification,
                                                                 [this](const std::any&) { ++count_; });
    }
    ~SessionLapses() {
        NotificationCenter::defaultCenter().removeObserver(token_);
        site::sessionRestored();
        if (logged_) {
            UserDefaults::standard().set("logged", *logged_);
        } else {
            UserDefaults::standard().remove("logged");
        }
    }
    SessionLapses(const SessionLapses&) = delete;
    SessionLapses& operator=(const SessionLapses&) = delete;

    int count() const { return count_; }
    void rearm() { site::sessionRestored(); }

private:
    std::optional<bool> logged_;
    NotificationCenter::Token token_ = 0;
    int count_ = 0;
};

}  // namespace testkit
