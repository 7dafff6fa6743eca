#pragma once

#include "EventLoop.h"
#include "FakeMediaApi.h"
#include "FakeSite.h"
#include "StoreFixture.h"
#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "site/Scrapper.h"

#include <atomic>
#include <chrono>

using namespace std::chrono_literals;

// A fresh database, the fake site and the fake media API at their defaults.
class ClientTest : public StoreTest {
protected:
    void SetUp() override {
        // The fakes point the settings at themselves before anything reads them.
        site = &testkit::FakeSite::shared();
        api = &testkit::FakeMediaApi::shared();
        site->reset();
        api->reset();
        StoreTest::SetUp();
    }

    void TearDown() override {
        api->answers().open();
        // Lets answers still in flight finish against this test's database.
        testkit::pumpFor(50ms);
    }

    // A stored link of the main thread.
    std::shared_ptr<Enlace> storeLink(const std::string& href, const std::string& finalLink = "",
                                      const std::string& hostLink = "") {
        auto link = Enlace::initFromScrape("openload", "ana", "HD", "Buena", "spanish", "", href);
        link->setFinalLink(finalLink);
        link->setHostLink(hostLink);
        write([&] { database->add(link); });
        return link;
    }

    testkit::FakeSite* site = nullptr;
    testkit::FakeMediaApi* api = nullptr;
};
