/*
 * Keeps the process-wide hand-off in one function-local static; the getter returns a shared copy
 * and the setter replaces it.
 */
#include "playback/StreamHandOff.h"

namespace playback {
namespace {

std::shared_ptr<StreamHandOff>& slot() {
    static std::shared_ptr<StreamHandOff> handOff;
    return handOff;
}

}  // namespace

std::shared_ptr<StreamHandOff> streamHandOff() { return slot(); }

void setStreamHandOff(std::shared_ptr<StreamHandOff> handOff) { slot() = std::move(handOff); }

}  // namespace playback
