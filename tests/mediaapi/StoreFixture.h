#pragma once

#include "DatabaseTest.h"
#include "model/Media.h"

#include <string>

// A database file of its own for every test (see DatabaseTest), and titles stored as a
// list page would store them.
class StoreTest : public DatabaseTest {
protected:
    // Stores a title as a list page would: no details yet.
    std::shared_ptr<Media> storeTitle(const std::string& id, const std::string& href, bool isSerie,
                                      const std::string& poster = "https://img.test/medium/p.jpg") {
        auto media = Media::initFromScrape(id, "Título " + id, "2019", poster, "7.5", href);
        media->setIsSerie(isSerie);
        write([&] { database->add(media); });
        return media;
    }
};
