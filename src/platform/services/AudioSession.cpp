/*
 * Keeps the chosen audio category in the one shared session; setting it always succeeds and never
 * fills the error.
 */
#include "platform/services/AudioSession.h"

namespace services {

AudioSession& AudioSession::shared() {
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(AudioCategory category, std::string*) {
    category_ = category;
    return true;
}

}  // namespace services
