/*
 * Builds and reads the request that a second launch sends to the running app, and sends it. The
 * first send waits up to 2000 ms for an answer. If that fails while another process holds the data
 * folder's lock, sends are retried every 100 ms until patienceMs runs out.
 */
#include "screens/SecondLaunch.h"

#include "platform/foundation/InstanceLock.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/net/cookies/CookieFile.h"
#include "platform/services/InstanceChannel.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// How long one request waits for the running app's answer.
constexpr int kAnswerMs = 2000;
constexpr auto kRetryEvery = std::chrono::milliseconds(100);

// Whether another process keeps the data folder now (the lock the cookie store holds for the
// app's life). Looked at without keeping it.
bool dataFolderKeptElsewhere() {
    const std::string cookies = net::CookieFile::defaultPath();
    // With no cookie path there is no lock to look at, so no other process is taken to hold the
    // folder.
    if (cookies.empty()) return false;
    const InstanceLock probe(cookies + ".lock");
    return probe.state() == InstanceLock::State::heldElsewhere;
}

}  // namespace

nlohmann::json secondLaunchRequest(const std::optional<nlohmann::json>& handed) {
    // With nothing handed, the payload is JSON null, which handedPayloadOf reads as no payload.
    return nlohmann::json{{"raise", true}, {"payload", handed ? *handed : nlohmann::json(nullptr)}};
}

std::optional<nlohmann::json> handedPayloadOf(const nlohmann::json& request) {
    if (!request.is_object()) return std::nullopt;
    const auto payload = request.find("payload");
    if (payload == request.end() || !payload->is_object()) return std::nullopt;
    return *payload;
}

bool handToRunningApp(const std::optional<nlohmann::json>& handed, int patienceMs) {
    const std::string name = services::InstanceChannel::nameFor(privatefiles::dataFolder());
    const nlohmann::json request = secondLaunchRequest(handed);
    if (services::InstanceChannel::send(name, request, kAnswerMs)) return true;
    // A failed send with no other holder of the lock means no app is running, so waiting would
    // gain nothing.
    if (!dataFolderKeptElsewhere()) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    for (;;) {
        std::this_thread::sleep_for(kRetryEvery);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // Each retry waits no longer than the time that remains: with 150 ms left it waits 150,
        // not 2000.
        if (services::InstanceChannel::send(name, request, std::min(kAnswerMs, static_cast<int>(left.count())))) return true;
    }
    return false;
}
