#include "playback/ResumeRecorder.h"

#include "model/ResumePositions.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/Log.h"
#include "platform/media/player/Player.h"

#include <cmath>

ResumeRecorder::ResumeRecorder(media::Player& player, std::string key, QObject* parent)
    : QObject(parent), key_(std::move(key)), session_(site::Account::shared().session()) {
    using media::Player;
    // Where the play is comes from the player's time reports only: before the first one of an
    // opening its time reads 0, which is not where a resumed play is.
    connect(&player, &Player::timeChanged, this, [this, &player] {
        if (player.status() != Player::Status::readyToPlay && player.status() != Player::Status::ended) return;
        heard(player);
        if (!std::isfinite(recorded_) || std::abs(position_ - recorded_) >= kNoteEverySeconds) record();
    });
    connect(&player, &Player::durationChanged, this, [this, &player] {
        if (std::isfinite(player.duration())) duration_ = player.duration();
    });
    // A seek is a move the user made: where it lands is kept at once, however near the last
    // kept point, so that a pause right after it (before it landed) does not keep the old place.
    connect(&player, &Player::seeked, this, [this, &player] {
        if (player.status() != Player::Status::readyToPlay && player.status() != Player::Status::ended) return;
        heard(player);
        record();
    });
    connect(&player, &Player::playingChanged, this, [this, &player] {
        if (!player.isPlaying()) record();
    });
    // The end is the whole length; a stop unloads the stream, and what was heard before it stands.
    connect(&player, &Player::statusChanged, this, [this, &player] {
        if (player.status() == Player::Status::ended) heard(player);
        if (player.status() == Player::Status::ended || player.status() == Player::Status::idle) record();
    });
}

ResumeRecorder::~ResumeRecorder() { record(); }

void ResumeRecorder::heard(const media::Player& player) {
    if (std::isfinite(player.duration())) duration_ = player.duration();
    position_ = player.currentTime();
}

void ResumeRecorder::record() {
    if (!std::isfinite(position_) || position_ == recorded_) return;
    if (!site::Account::shared().isCurrent(session_)) return;
    std::string error;
    auto database = db::Database::open(&error);
    if (!database || !resume::recordPosition(*database, key_, position_, duration_, &error)) {
        console::line("cannot keep where the play was left: " + error);
        return;
    }
    recorded_ = position_;
}
