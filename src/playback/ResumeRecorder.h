#pragma once

#include "site/Account.h"

#include <QObject>

#include <limits>
#include <string>

namespace media {
class Player;
}

// Notes where a play is left, as the account's resume position (model/ResumePositions.h): when
// it pauses, stops or ends, every 15 s of playback, and when the player screen goes. Only for
// the account signed in when the play began: after a sign-out or a change of account it writes
// nothing. Lives as long as the player screen (its Qt child).
class ResumeRecorder : public QObject {
    Q_OBJECT
public:
    // Seconds of playback between two notes while it plays.
    static constexpr double kNoteEverySeconds = 15;

    ResumeRecorder(media::Player& player, std::string key, QObject* parent);
    ~ResumeRecorder() override;

private:
    void heard(const media::Player& player);
    void record();

    std::string key_;
    site::SessionNumber session_;
    // What the player last said; NaN until it said it.
    double position_ = std::numeric_limits<double>::quiet_NaN();
    double duration_ = std::numeric_limits<double>::quiet_NaN();
    double recorded_ = std::numeric_limits<double>::quiet_NaN();
};
