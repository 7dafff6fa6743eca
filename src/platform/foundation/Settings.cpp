/*
 * Defines each of the app's settings as an environment variable with a built-in default and a
 * description, and lists them all for code that walks the settings. A value is read from the
 * environment afresh on every value() call, so a variable changed while running is seen by the
 * next caller. The catalogue's bare site address is derived from the full one unless it is set on
 * its own.
 */
#include "platform/foundation/Settings.h"

#include <cstdlib>

std::string Setting::value() const {
    // An empty variable counts as unset and gives the default, so a setting with a non-empty
    // default cannot be switched to an empty value through the environment.
    if (const char* env = std::getenv(environmentName); env && *env) return env;
    return defaultValue;
}

namespace settings {

const Setting siteUrl{"TREVANTO_SITE_URL", "https://www.trevanto-catalogo.net",
                      "catalogue web site, host with www"};
// Empty default on purpose: siteBareAddress() then works the value out from siteUrl.
const Setting siteBareUrl{"TREVANTO_SITE_BARE_URL", "",
                          "catalogue web site without www (derived when empty)"};
const Setting mediaApiUrl{"TREVANTO_MEDIA_API_URL", "https://api.trevanto-catalogo.net", "media API"};
// Like every setting the value is text; callers get the string and read the number from it.
const Setting mediaApiTimeout{"TREVANTO_MEDIA_API_TIMEOUT", "15",
                              "seconds without progress after which a media-API request fails"};
const Setting descriptorUrl{"TREVANTO_DESCRIPTOR_URL", "https://api.trevanto-catalogo.net:5000",
                            "link-resolution (descriptor) service"};
const Setting noticeUrl{"TREVANTO_NOTICE_URL", "https://api.trevanto-catalogo.net", "notice service"};
const Setting versionGateUrl{"TREVANTO_VERSION_GATE_URL", "https://api.trevanto-catalogo.net", "version gate"};
const Setting downloadPageUrl{"TREVANTO_DOWNLOAD_PAGE_URL", "https://trevanto-catalogo.net/app",
                              "the maker's download page (update message)"};
const Setting thetvdbApiUrl{"TREVANTO_THETVDB_API_URL", "https://api.thetvdb.com", "TheTVDB API"};
const Setting thetvdbWebUrl{"TREVANTO_THETVDB_WEB_URL", "https://www.thetvdb.com", "TheTVDB web host (banners)"};
const Setting thetvdbApiKey{"TREVANTO_THETVDB_APIKEY", "E43A0A866E7DE590", "TheTVDB API key"};
const Setting thetvdbUserKey{"TREVANTO_THETVDB_USERKEY", "9D3E6A1F70C84B25", "TheTVDB user key"};
const Setting thetvdbUserName{"TREVANTO_THETVDB_USERNAME", "trevan", "TheTVDB user name"};
const Setting fanartApiUrl{"TREVANTO_FANART_API_URL", "https://webservice.fanart.tv", "Fanart artwork API"};
const Setting fanartApiKey{"TREVANTO_FANART_APIKEY", "4eb1cf045198c50270a97e4fdd4f01ce", "Fanart API key"};
const Setting tmdbApiUrl{"TREVANTO_TMDB_API_URL", "https://api.themoviedb.org/3", "The Movie Database API"};
const Setting tmdbImageUrl{"TREVANTO_TMDB_IMAGE_URL", "https://image.tmdb.org", "The Movie Database images"};
const Setting tmdbApiKey{"TREVANTO_TMDB_APIKEY", "a8998575cf76b040205c3209e7f169c5", "The Movie Database API key"};
const Setting traktApiUrl{"TREVANTO_TRAKT_API_URL", "https://api.trakt.tv", "Trakt API"};
const Setting traktClientId{"TREVANTO_TRAKT_CLIENT_ID",
                            "5c9e2f70a4b61d83e07f95c2a1b4d6e8f03a7c5e9b2d4f61a8c0e3b7d5f9a2c4",
                            "Trakt client id"};
const Setting guestUser{"TREVANTO_GUEST_USER", "invitado@trevanto-catalogo.net", "shared guest account"};
const Setting guestPassword{"TREVANTO_GUEST_PASSWORD", "gorvin482", "shared guest account password"};
const Setting databaseFile{"TREVANTO_DATABASE_FILE", "", "database file (default: data folder)"};
const Setting siteImageUrl{"TREVANTO_SITE_IMAGE_URL", "https://img.trevanto-catalogo.net",
                           "image host of the catalogue site (default Cast image)"};
const Setting castReceivers{"TREVANTO_CAST_RECEIVERS", "",
                            "Cast receivers by address: host[:port][=name], comma separated"};
const Setting playerVideoOutput{"TREVANTO_PLAYER_VO", "libmpv", "player video output"};
const Setting playerAudioOutput{"TREVANTO_PLAYER_AO", "", "player audio output (empty: automatic)"};
const Setting playerHardwareDecoding{"TREVANTO_PLAYER_HWDEC", "auto-safe",
                                     "player hardware decoding (mpv's hwdec: auto-safe, or no for software)"};
// 256 MiB is 268435456 bytes.
const Setting imageCacheMiB{"TREVANTO_IMAGE_CACHE_MIB", "256",
                            "MiB the picture cache may take on disk (the oldest pictures go first)"};
const Setting mediaPanelBus{"TREVANTO_MEDIA_PANEL_BUS", "",
                            "D-Bus bus of the media keys and media panel (MPRIS; empty: the session bus)"};

// 65000 milliseconds is 65 seconds.
const Setting loadTimeLimitMs{"TREVANTO_LOAD_TIME_LIMIT_MS", "65000",
                              "milliseconds a load the user waits for may take before it offers to try again"};

// A function-local static, built once on the first call even with racing threads; it holds the
// addresses of the 31 settings defined in this file, each once, in a fixed order.
const std::vector<const Setting*>& all() {
    static const std::vector<const Setting*> list{
        &siteUrl,       &siteBareUrl,   &mediaApiUrl,    &mediaApiTimeout, &descriptorUrl, &noticeUrl,
        &versionGateUrl, &downloadPageUrl, &thetvdbApiUrl, &thetvdbWebUrl, &thetvdbApiKey, &thetvdbUserKey,
        &thetvdbUserName, &fanartApiUrl, &fanartApiKey,  &tmdbApiUrl,    &tmdbImageUrl,
        &tmdbApiKey,    &traktApiUrl,   &traktClientId,  &guestUser,     &guestPassword,
        &databaseFile,  &siteImageUrl,  &castReceivers,  &playerVideoOutput, &playerAudioOutput, &playerHardwareDecoding, &imageCacheMiB,
        &loadTimeLimitMs, &mediaPanelBus};
    return list;
}

std::string siteBareAddress() {
    // A bare address set in the environment wins and is returned as given, without any check.
    std::string bare = siteBareUrl.value();
    if (!bare.empty()) return bare;
    std::string site = siteUrl.value();
    // The host starts after "://" when there is a scheme and at position 0 when there is none;
    // scheme plus 3 never passes the string's end, so compare cannot throw.
    auto scheme = site.find("://");
    size_t host = scheme == std::string::npos ? 0 : scheme + 3;
    if (site.compare(host, 4, "www.") == 0) site.erase(host, 4);
    return site;
}

}  // namespace settings
