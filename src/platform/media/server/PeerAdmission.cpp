/*
 * Counts open connections overall and per address under one mutex. It refuses addresses outside
 * the admitted list and any take past either limit; each successful take needs one release.
 */
#include "platform/media/server/PeerAdmission.h"

#include <algorithm>

namespace media {

PeerAdmission::PeerAdmission(std::vector<in_addr_t> admitted, int connections, int connectionsPerPeer)
    : admitted_(std::move(admitted)), connections_(connections), connectionsPerPeer_(connectionsPerPeer) {}

bool PeerAdmission::take(in_addr_t address) {
    if (std::find(admitted_.begin(), admitted_.end(), address) == admitted_.end()) return false;
    std::lock_guard lock(mutex_);
    if (open_ >= connections_) return false;
    int& fromPeer = openFrom_[address];
    if (fromPeer >= connectionsPerPeer_) return false;
    ++fromPeer;
    ++open_;
    return true;
}

void PeerAdmission::release(in_addr_t address) {
    std::lock_guard lock(mutex_);
    const auto found = openFrom_.find(address);
    // A release for an address with no open count changes nothing. A peer's entry is erased once
    // its count reaches zero.
    if (found == openFrom_.end()) return;
    --open_;
    if (--found->second == 0) openFrom_.erase(found);
}

}  // namespace media
