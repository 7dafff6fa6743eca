/*
 * Assembles the demo world: builds the catalogue from the options, the account states and the
 * artwork that refer to it, then starts each fake service and wires its routes to this world. It
 * also points the download page setting at the shared fake site through the process environment.
 * environment() later reads back every address setting the fakes have set, so another process can
 * be given the same addresses.
 */
#include "DemoWorld.h"

#include "FakeFanart.h"
#include "FakeServer.h"
#include "FakeSite.h"
#include "FakeStreamHost.h"
#include "FakeTheTVDB.h"
#include "FakeTmdb.h"
#include "FakeTrakt.h"
#include "platform/foundation/Settings.h"

#include <cstdlib>

namespace demo {

// The accounts and the artwork all take catalogue_, which generate fills before they use it.
DemoWorld::DemoWorld(WorldOptions options)
    : catalogue_(Catalogue::generate(options.seed, options.films, options.series, options.today)),
      account_(std::make_unique<AccountState>(catalogue_)),
      otherAccount_(std::make_unique<AccountState>(catalogue_, AccountState::Profile::second)),
      guestAccount_(std::make_unique<AccountState>(catalogue_, AccountState::Profile::empty)),
      visitor_(std::make_unique<AccountState>(catalogue_, AccountState::Profile::empty)),
      artwork_(std::make_unique<Artwork>(catalogue_)) {
    serveSite(*this);
    serveMediaApi(*this);
    serveGateAndNotice(*this);
    thetvdb_ = std::make_unique<testkit::FakeTheTVDB>();
    serveTheTVDB(*this, *thetvdb_);
    fanart_ = std::make_unique<testkit::FakeFanart>();
    serveArtwork(*this, *fanart_);
    videoHost_ = std::make_unique<testkit::FakeStreamHost>();
    serveVideoHosts(*this, *videoHost_);
    serveDescriptor(*this);
    // Not part of the demo yet: they answer "not found", so the app never reaches the internet.
    tmdb_ = std::make_unique<testkit::FakeTmdb>();
    trakt_ = std::make_unique<testkit::FakeTrakt>();
    ::setenv(settings::downloadPageUrl.environmentName, (testkit::FakeSite::shared().url() + "/app").c_str(), 1);
}

// Defined here, where the included fake service headers make the owned types complete for the
// unique_ptr members.
DemoWorld::~DemoWorld() = default;

// An empty user has no account. The two known names get their own accounts, and every other name
// shares the guest account.
AccountState* DemoWorld::accountOf(const std::string& user) {
    if (user.empty()) return nullptr;
    if (user == userName()) return account_.get();
    if (user == otherUserName()) return otherAccount_.get();
    return guestAccount_.get();
}

const char* DemoWorld::userName() { return testkit::FakeSite::userName; }
const char* DemoWorld::password() { return testkit::FakeSite::userPassword; }
const char* DemoWorld::otherUserName() { return testkit::FakeSite::otherUserName; }
const char* DemoWorld::otherPassword() { return testkit::FakeSite::otherUserPassword; }
const char* DemoWorld::captchaAnswer() { return testkit::FakeSite::captchaText; }

std::vector<std::pair<std::string, std::string>> DemoWorld::environment() const {
    // Every address setting; the fakes have pointed theirs at themselves.
    std::vector<std::pair<std::string, std::string>> values;
    for (const Setting* setting : settings::all()) {
        const std::string name = setting->environmentName;
        // Keeps only settings whose environment name ends in "_URL". A name shorter than four
        // characters is skipped first, so compare never starts before the string. Settings not
        // present in the environment are left out.
        if (name.size() < 4 || name.compare(name.size() - 4, 4, "_URL") != 0) continue;
        if (const char* value = std::getenv(setting->environmentName)) values.emplace_back(name, value);
    }
    return values;
}

}  // namespace demo
