#pragma once

#include <mutex>
#include <unordered_map>
#include <vector>

#include <netinet/in.h>

namespace media {

// Which peers the local file server takes, and how many connections they hold: only the admitted
// IPv4 addresses, no more than `connections` at once over all, nor `connectionsPerPeer` from one
// address. A connection is counted from the moment it is taken until it is released, so that the
// threads that accept at once never let more in between them than the limits allow.
class PeerAdmission {
public:
    // `admitted` in network order.
    PeerAdmission(std::vector<in_addr_t> admitted, int connections, int connectionsPerPeer);
    PeerAdmission(const PeerAdmission&) = delete;
    PeerAdmission& operator=(const PeerAdmission&) = delete;

    // Whether a connection from `address` (network order) is taken; one taken is counted.
    bool take(in_addr_t address);
    // A connection taken from `address` closed.
    void release(in_addr_t address);

private:
    const std::vector<in_addr_t> admitted_;
    const int connections_;
    const int connectionsPerPeer_;
    std::mutex mutex_;
    int open_ = 0;                                  // guarded by mutex_
    std::unordered_map<in_addr_t, int> openFrom_;  // guarded by mutex_; no entry for none
};

}  // namespace media
