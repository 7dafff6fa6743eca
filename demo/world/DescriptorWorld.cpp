// The link-resolution service: for every host of the catalogue, two steps. The first asks the
// app to read the host page up to its player's stream address; the second answers with that
// address.

#include "DemoWorld.h"

#include "FakeDescriptorService.h"

#include <regex>
#include <set>

namespace demo {

namespace {

using testkit::FakeDescriptorService;

// From the page's start to the end of the player's address; the app posts what it cut back.
constexpr const char* kUpToStream = R"([\s\S]*?data-stream="[^"]*")";

FakeDescriptorService::Reply describe(const FakeDescriptorService::Step& step) {
    const std::string number = step.body.value("step", std::string());
    if (number == "1") {
        const std::string page = step.body.value("url", std::string());
        return FakeDescriptorService::Reply(FakeDescriptorService::instruction(
            page, "GET", nlohmann::json::object(), nlohmann::json::object(), "URL", std::string(kUpToStream)));
    }
    static const std::regex stream(R"re(data-stream="([^"]+)")re");
    std::smatch found;
    const std::string data = step.body.value("data", std::string());
    if (number != "2" || !std::regex_search(data, found, stream)) return FakeDescriptorService::Reply(nlohmann::json::object(), 404);
    return FakeDescriptorService::Reply(FakeDescriptorService::result(found[1].str()));
}

}  // namespace

void serveDescriptor(DemoWorld& world) {
    std::set<std::string> hosts;
    for (const Title& title : world.catalogue().titles()) {
        for (const Link& link : title.links) hosts.insert(link.host);
        for (const Season& season : title.seasons) {
            for (const Episode& episode : season.episodes) {
                for (const Link& link : episode.links) hosts.insert(link.host);
            }
        }
    }
    FakeDescriptorService& service = FakeDescriptorService::shared();
    for (const std::string& host : hosts) service.handle(host, describe);
}

}  // namespace demo
