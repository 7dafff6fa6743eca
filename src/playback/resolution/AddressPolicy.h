#pragma once

#include <QHostAddress>

#include <functional>
#include <string>

// Where the requests that the descriptor service instructs may go. A remote service must not
// be able to make the app reach the user's own machine or network (the local file server
// among them), so loopback, private, link-local and other non-global addresses are refused,
// unless the service itself runs on such an address (a local or demo set-up).
namespace resolution {

// True for an address that is not a global unicast address: loopback, private and unique-local
// ranges, link-local, unspecified, multicast and broadcast. IPv4 written as IPv6 counts as
// the IPv4 address.
bool isLocalAddress(const QHostAddress& address);

// True when the host part of a URL names the local machine or network without a look-up:
// a local literal address, "localhost" or a name under ".localhost".
bool isLocalHostName(const std::string& host);

class AddressPolicy {
public:
    // The policy for a descriptor service at `serviceAddress`.
    static AddressPolicy forService(const std::string& serviceAddress);

    bool allowsLocal() const { return allowLocal_; }

    // Decides whether `url` may be requested; a host name is looked up first (on the calling
    // thread's event loop, which must be the main queue). `decide` runs once, later, with true
    // when the request may go.
    void check(const std::string& url, std::function<void(bool allowed)> decide) const;

private:
    bool allowLocal_ = false;
};

}  // namespace resolution
