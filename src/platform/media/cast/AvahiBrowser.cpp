/*
 * Finds Cast receivers through the Avahi daemon. start() creates a threaded poll and a client and
 * starts the poll's thread; once the client reports running, clientChanged opens one service
 * browser. Each new service name gets a resolver whose callback builds a CastDevice from the
 * address, port and TXT keys, records name to id in ids_, and calls found_; a removal looks the
 * name up there and calls lost_. All callbacks run on the poll thread, and the destructor stops it
 * before freeing anything.
 */
#include "platform/media/cast/AvahiBrowser.h"

#include "platform/media/runtime/LibAvahi.h"

#include <avahi-common/error.h>

namespace media {

namespace {

// Avahi's functions, once start() has found the library loaded.
const LibAvahi& avahi() { return *LibAvahi::get(); }

// The value of `key` in a TXT record, or "".
std::string txtValue(AvahiStringList* txt, const char* key) {
    // get_pair splits the "key=value" entry into separately allocated name and value, which must
    // both go back through avahi_free.
    AvahiStringList* item = avahi().avahi_string_list_find(txt, key);
    if (!item) return {};
    char* name = nullptr;
    char* value = nullptr;
    size_t size = 0;
    if (avahi().avahi_string_list_get_pair(item, &name, &value, &size) < 0) return {};
    // Value is null for an entry with no "="; size keeps the exact length, so "fn=Living Room"
    // gives "Living Room".
    std::string result = value ? std::string(value, size) : std::string();
    avahi().avahi_free(name);
    avahi().avahi_free(value);
    return result;
}

}  // namespace

struct AvahiCallbacks {
    static void resolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                         const char* name, const char*, const char*, const char* hostName, const AvahiAddress* address,
                         uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags, void* context) {
        auto* self = static_cast<AvahiBrowser*>(context);
        // Failed resolutions report nothing but still reach the free below, so every resolver is
        // freed here and none is stored.
        if (event == AVAHI_RESOLVER_FOUND && address) {
            char text[AVAHI_ADDRESS_STR_MAX];
            avahi().avahi_address_snprint(text, sizeof text, address);
            CastDevice device;
            device.deviceID = txtValue(txt, "id");
            // Fallbacks: the id falls back to the service name; the friendly name to the service
            // name, then the host name, then the printed address.
            if (device.deviceID.empty()) device.deviceID = name ? name : "";
            device.friendlyName = txtValue(txt, "fn");
            if (device.friendlyName.empty()) device.friendlyName = name ? name : (hostName ? hostName : text);
            device.modelName = txtValue(txt, "md");
            device.host = text;
            device.port = port;
            // Removal events carry only the service name, so the reported id is kept under it for
            // lost_ to repeat.
            if (name) self->ids_[name] = device.deviceID;
            self->found_(std::move(device));
        }
        avahi().avahi_service_resolver_free(resolver);
    }

    static void browsed(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                        const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* context) {
        auto* self = static_cast<AvahiBrowser*>(context);
        if (!name) return;
        if (event == AVAHI_BROWSER_NEW) {
            // AVAHI_PROTO_INET as the address protocol asks for IPv4 addresses, whichever protocol
            // the service was seen on.
            avahi().avahi_service_resolver_new(self->client_, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                       static_cast<AvahiLookupFlags>(0), resolved, self);
        } else if (event == AVAHI_BROWSER_REMOVE) {
            auto known = self->ids_.find(name);
            // A name that never resolved has no entry, so lost_ never comes without an earlier
            // found_.
            if (known == self->ids_.end()) return;
            std::string id = known->second;
            self->ids_.erase(known);
            self->lost_(std::move(id));
        }
    }
};

AvahiBrowser::AvahiBrowser(std::string serviceType, Found found, Lost lost)
    : serviceType_(std::move(serviceType)), found_(std::move(found)), lost_(std::move(lost)) {}

std::unique_ptr<AvahiBrowser> AvahiBrowser::start(const std::string& serviceType, Found found, Lost lost) {
    if (!LibAvahi::get()) return nullptr;
    std::unique_ptr<AvahiBrowser> browser(new AvahiBrowser(serviceType, std::move(found), std::move(lost)));
    browser->poll_ = avahi().avahi_threaded_poll_new();
    // Each early return drops the unique_ptr, and the destructor frees whatever was created so
    // far.
    if (!browser->poll_) return nullptr;
    int error = 0;
    // NO_FAIL: without a daemon the client waits for one instead of failing.
    browser->client_ = avahi().avahi_client_new(
        avahi().avahi_threaded_poll_get(browser->poll_), AVAHI_CLIENT_NO_FAIL,
        [](AvahiClient* client, AvahiClientState state, void* self) {
            // A lambda with no captures converts to the C callback; the state goes on as int, so
            // the header needs no Avahi types.
            AvahiBrowser::clientChanged(client, static_cast<int>(state), self);
        },
        browser.get(), &error);
    if (!browser->client_) return nullptr;
    if (avahi().avahi_threaded_poll_start(browser->poll_) < 0) return nullptr;
    return browser;
}

void AvahiBrowser::clientChanged(AvahiClient* client, int state, void* context) {
    auto* self = static_cast<AvahiBrowser*>(context);
    if (state == AVAHI_CLIENT_S_RUNNING) {
        // The client is taken from the argument because this callback can run inside
        // avahi_client_new, before its result is stored.
        self->client_ = client;
        self->browse(client);
    } else if (state == AVAHI_CLIENT_FAILURE || state == AVAHI_CLIENT_CONNECTING) {
        // The daemon went away: its browsers are gone with it; browse again once it is back.
        self->browsing_ = false;
    }
}

void AvahiBrowser::browse(AvahiClient* client) {
    // A client that reports running again keeps its single browser.
    if (browsing_) return;
    browsing_ = avahi().avahi_service_browser_new(client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, serviceType_.c_str(), nullptr,
                                          static_cast<AvahiLookupFlags>(0), AvahiCallbacks::browsed, this) != nullptr;
}

AvahiBrowser::~AvahiBrowser() {
    // Stopping the thread first means no callback runs during the frees; the client goes before
    // the poll it was created on.
    if (poll_) avahi().avahi_threaded_poll_stop(poll_);
    if (client_) avahi().avahi_client_free(client_);  // frees its browsers and resolvers
    if (poll_) avahi().avahi_threaded_poll_free(poll_);
}

}  // namespace media
