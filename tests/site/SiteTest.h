#pragma once

#include "DatabaseTest.h"
#include "EventLoop.h"
#include "FakeSite.h"

#include "model/CatalogueDatabase.h"
#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "model/StoredLists.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/cookies/CookieStorage.h"
#include "site/Account.h"
#include "site/Scrapper.h"
#include "site/SiteRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

// Every site test runs against the fake site (started before anything reads the site's
// address), with a database file of its own, nobody signed in (site::Account::signOut: empty
// MyMedia lists, no list read, no marks, an empty form token) and no saved or stored cookies.
class SiteTest : public DatabaseTest {
protected:
    void SetUp() override {
        site = &testkit::FakeSite::shared();
        site->reset();
        DatabaseTest::SetUp();
        if (HasFatalFailure()) return;

        // Nobody signed in: no lists in memory or read, no marks, no form token.
        site::Account::shared().signOut();
        UserDefaults::standard().remove("savedCookies");
        auto& cookies = net::CookieStorage::shared();
        for (const auto& cookie : cookies.cookies()) cookies.deleteCookie(cookie);
    }

    std::shared_ptr<Media> storeTitle(const std::string& id, const std::string& title, const std::string& status = "",
                                      bool serie = false) {
        auto media = Media::initFromScrape(id, title, "2001", "poster-" + id, "7", site->url() + "/t/" + id);
        media->setStatus(status);
        media->setIsSerie(serie);
        write([&] {
            database->add(media);
            // A title stored under a list word is in that stored list, at its end.
            if (isListWord(status)) {
                auto list = storedUserList(*database, status, serie);
                list.push_back(media);
                setStoredUserList(*database, status, serie, list);
            }
        });
        return media;
    }

    static bool isListWord(const std::string& word) {
        return word == "Pending" || word == "Following" || word == "Favorites" || word == "Seen";
    }

    // GETs a site page and waits for its answer.
    net::HttpResponse fetch(const std::string& url) {
        std::optional<net::HttpResponse> answer;
        site::getPage(url, [&](const net::HttpResponse& a) { answer = a; });
        EXPECT_TRUE(testkit::waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(net::HttpResponse{});
    }

    testkit::FakeSite* site = nullptr;
};
