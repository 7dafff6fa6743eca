#include "playback/ResumeRecorder.h"

#include "model/ResumePositions.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/Log.h"
#include "platform/media/player/Player.h"

#include <cmath>

ResumeRecorder::ResumeRecorder(media::Player& player, std::string key, QObject* parent)
    : QObject(parent), key_(std::move(key)), session_(site::Account::shared().session()) {
    using media::Player;
    connect(&player, &Player::timeChanged, this, [this, &player] {
        heard(player);
        if (!std::isfinite(recorded_) || std::abs(position_ - recorded_) >= kNoteEverySeconds) record();
    });
    connect(&player, &Player::durationChanged, this, [this, &player] { heard(player); });
    connect(&player, &Player::playingChanged, this, [this, &player] {
        heard(player);
        if (!player.isPlaying()) record();
    });
    // A stop unloads the stream: what was heard before it stands.
    connect(&player, &Player::statusChanged, this, [this, &player] {
        heard(player);
        if (player.status() == Player::Status::ended || player.status() == Player::Status::idle) record();
    });
}

ResumeRecorder::~ResumeRecorder() { record(); }

void ResumeRecorder::heard(const media::Player& player) {
    using media::Player;
    // An unloaded or failed stream says nothing of where the play was left.
    if (player.status() == Player::Status::idle || player.status() == Player::Status::failed) return;
    if (std::isfinite(player.duration())) duration_ = player.duration();
    // Before the stream opens its time reads 0, which is not where a resumed play is.
    if (player.status() == Player::Status::loading) return;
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
