#pragma once

#include "AccountState.h"
#include "Artwork.h"
#include "Catalogue.h"

#include <QDate>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testkit {
class FakeFanart;
class FakeServer;
class FakeStreamHost;
class FakeTheTVDB;
class FakeTmdb;
class FakeTrakt;
}  // namespace testkit

namespace demo {

struct WorldOptions {
    unsigned seed = 2017;
    int films = 180;
    int series = 120;
    QDate today = QDate::currentDate();
};

// Every service the app talks to, on 127.0.0.1, serving one generated catalogue: the site
// (catalogue, lists, title and links pages, marks, search, calendar, images), the media API,
// the version gate, the notice service, TheTVDB, the Fanart artwork service, the video hosts
// with the link-resolution (descriptor) service, and empty The Movie Database and Trakt
// services so that nothing leaves the machine.
//
// Each service is set up by its own file (SiteWorld.cpp, MediaApiWorld.cpp, ...), all from
// the shared catalogue. Needs a QGuiApplication (the pictures are drawn with QPainter).
class DemoWorld {
public:
    explicit DemoWorld(WorldOptions options = {});
    ~DemoWorld();
    DemoWorld(const DemoWorld&) = delete;
    DemoWorld& operator=(const DemoWorld&) = delete;

    const Catalogue& catalogue() const { return catalogue_; }
    AccountState& account() { return *account_; }
    AccountState& otherAccount() { return *otherAccount_; }
    // The account of a request's session, by the user whose login opened it: each demo
    // account's own, an empty one of its own for any other (the shared guest account), and
    // null for a visitor with no session, who has no account.
    AccountState* accountOf(const std::string& user);
    // What a visitor with no session sees: no list, no mark. Nothing changes it.
    const AccountState& visitor() const { return *visitor_; }
    Artwork& artwork() { return *artwork_; }

    // The account to sign in with, and the captcha answer the login page's image shows.
    static const char* userName();
    static const char* password();
    static const char* captchaAnswer();
    // The second account, with lists and marks of its own.
    static const char* otherUserName();
    static const char* otherPassword();

    // The service settings pointed at the world, as (environment variable, value) pairs.
    std::vector<std::pair<std::string, std::string>> environment() const;

private:
    Catalogue catalogue_;
    std::unique_ptr<AccountState> account_;
    std::unique_ptr<AccountState> otherAccount_;
    std::unique_ptr<AccountState> guestAccount_;
    std::unique_ptr<AccountState> visitor_;
    std::unique_ptr<Artwork> artwork_;
    std::unique_ptr<testkit::FakeTheTVDB> thetvdb_;
    std::unique_ptr<testkit::FakeFanart> fanart_;
    std::unique_ptr<testkit::FakeTmdb> tmdb_;
    std::unique_ptr<testkit::FakeTrakt> trakt_;
    std::unique_ptr<testkit::FakeStreamHost> videoHost_;
};

// One function per service; DemoWorld calls them in this order.
void serveSite(DemoWorld& world);                         // SiteWorld.cpp
void serveMediaApi(DemoWorld& world);                     // MediaApiWorld.cpp
void serveGateAndNotice(DemoWorld& world);                // GateAndNoticeWorld.cpp
void serveTheTVDB(DemoWorld& world, testkit::FakeTheTVDB& thetvdb);  // TheTVDBWorld.cpp
void serveArtwork(DemoWorld& world, testkit::FakeFanart& fanart);    // ArtworkWorld.cpp
void serveVideoHosts(DemoWorld& world, testkit::FakeStreamHost& host);  // VideoHostWorld.cpp
void serveDescriptor(DemoWorld& world);                                 // DescriptorWorld.cpp

}  // namespace demo
