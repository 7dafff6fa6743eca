/*
 * Classifies addresses and host names as local or global and, from the descriptor service's own
 * address, builds a policy that either lets every request through or checks each target, looking a
 * plain name up first.
 */
#include "playback/resolution/AddressPolicy.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/net/http/UrlEncoding.h"

#include <QCoreApplication>
#include <QHostInfo>

#include <memory>

namespace resolution {

bool isLocalAddress(const QHostAddress& given) {
    QHostAddress address = given;
    bool mapped = false;
    const quint32 v4 = given.toIPv4Address(&mapped);
    // An IPv4 address written as IPv6 is unwrapped so the IPv4 range tests below apply to it.
    if (mapped) address = QHostAddress(v4);
    // A null address counts as local.
    if (address.isNull()) return true;
    if (address.isLoopback() || address.isLinkLocal() || address.isSiteLocal() || address.isUniqueLocalUnicast() ||
        address.isMulticast() || address.isBroadcast()) {
        return true;
    }
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 ip = address.toIPv4Address();
        // Compares only the top `bits` bits: with bits 12, ip and network shifted right by 20 must
        // be equal.
        auto in = [ip](quint32 network, int bits) { return (ip >> (32 - bits)) == (network >> (32 - bits)); };
        // This network, private ranges, shared address space.
        if (in(0x00000000, 8) || in(0x0A000000, 8) || in(0xAC100000, 12) || in(0xC0A80000, 16) ||
            in(0x64400000, 10)) {
            return true;
        }
    }
    // Anything not classed as global, even past the explicit tests, counts as local.
    return !address.isGlobal();
}

bool isLocalHostName(const std::string& host) {
    QString name = QString::fromStdString(host).toLower();
    // Brackets of an IPv6 host and one trailing dot are removed, so "[::1]" and "localhost." are
    // caught.
    if (name.startsWith('[') && name.endsWith(']')) name = name.mid(1, name.size() - 2);
    if (name.endsWith('.')) name.chop(1);
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost"))) return true;
    QHostAddress literal;
    return literal.setAddress(name) && isLocalAddress(literal);
}

AddressPolicy AddressPolicy::forService(const std::string& serviceAddress) {
    AddressPolicy policy;
    auto url = net::parseUrl(serviceAddress);
    // A service on a local host turns every check off; an unparsable service address keeps them
    // on.
    policy.allowLocal_ = url && isLocalHostName(url->host().toStdString());
    return policy;
}

void AddressPolicy::check(const std::string& url, std::function<void(bool allowed)> decide) const {
    auto parsed = net::parseUrl(url);
    if (allowLocal_ || !parsed) {
        // An address that cannot be formed fails in the HTTP client without a response.
        dispatch::main().async([decide = std::move(decide)] { decide(true); });
        return;
    }
    const QString host = parsed->host();
    QHostAddress literal;
    // Any literal address is decided here without a look-up: a global one is allowed, a local one
    // refused.
    if (isLocalHostName(host.toStdString()) || literal.setAddress(host)) {
        const bool local = isLocalHostName(host.toStdString());
        dispatch::main().async([decide = std::move(decide), local] { decide(!local); });
        return;
    }
    // A name: every address it resolves to must be global. A name that does not resolve
    // cannot be reached anyway.
    QHostInfo::lookupHost(host, QCoreApplication::instance(), [decide = std::move(decide)](const QHostInfo& info) {
        // A failed look-up or an empty answer is refused, and one local address among several
        // refuses the whole name.
        bool allowed = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
        for (const QHostAddress& address : info.addresses()) {
            if (isLocalAddress(address)) allowed = false;
        }
        decide(allowed);
    });
}

}  // namespace resolution
