#pragma once

#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"

#include <functional>
#include <memory>

class Scrapper;

// Completes a stored series from TheTVDB: each season gets its image, each episode its name,
// image and synopsis, found by season and episode number among what the site listed (nothing is
// created or deleted). The chain logs in with the app's key pair, reads the season images once,
// then walks the episode pages, and after the last page posts the title to the media API. It shows
// nothing and every failure silently ends it; what was written stays written.
//
// Runs on any thread (the details load starts it on a global queue); every answer is handled on
// the main queue in a database handle of its own. `answered` and `completion` are the details
// load's: when the chain ends and the details were not answered yet, the completion runs with
// false and the flag is set (both on the main queue).
void startTheTVDBEnrichment(db::ThreadSafeReference<Media> title, Scrapper& scrapper,
                            std::shared_ptr<bool> answered, std::function<void(bool)> completion);

// Makes startTheTVDBEnrichment the enrichment that the title page starts for every series
// (site::setTheTVDBEnrichment); start-up calls it once.
void registerTheTVDBEnrichment();

// The steps of the chain, for the details load and the tests. `finish` runs once on the main
// queue when the chain ends (true when it failed).
void loginTheTVDB(Scrapper& scrapper, const std::shared_ptr<Media>& title, std::function<void(bool)> finish);
