#include "FakeJsonService.h"
#include "platform/foundation/Settings.h"

#include <gtest/gtest.h>

// Every metadata client builds its key sets once per process, so the keys that the fakes expect
// are set before the first test: values unlike the built-in ones, to show they come from the
// settings.
namespace {

class TestKeys : public ::testing::Environment {
public:
    void SetUp() override {
        testkit::setSetting(settings::traktClientId.environmentName, "trakt-test-client-id");
        testkit::setSetting(settings::tmdbApiKey.environmentName, "tmdb-test-key");
        testkit::setSetting(settings::fanartApiKey.environmentName, "fanart-test-key");
        testkit::setSetting(settings::thetvdbApiKey.environmentName, "TVDBTESTAPIKEY");
        testkit::setSetting(settings::thetvdbUserKey.environmentName, "TVDBTESTUSERKEY");
        testkit::setSetting(settings::thetvdbUserName.environmentName, "tester");
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new TestKeys);

}  // namespace
