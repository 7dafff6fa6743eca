#pragma once

#include <string>
#include <vector>

// Service addresses and service keys. Each has a built-in default and can be
// overridden by an environment variable of the given name, so tests and users can
// point the app at other servers. Keys are never written to the console.
struct Setting {
    const char* environmentName;
    const char* defaultValue;
    const char* description;

    // The environment variable when it is set and not empty, else the default.
    std::string value() const;
};

namespace settings {

// The catalogue web site, with the "www" host (no trailing "/").
extern const Setting siteUrl;
// The same site without "www"; empty means: derived from siteUrl.
extern const Setting siteBareUrl;
extern const Setting mediaApiUrl;
// Seconds a media-API request may go without progress before it fails (whole seconds, at
// least 1; anything else means the default).
extern const Setting mediaApiTimeout;
extern const Setting descriptorUrl;
extern const Setting noticeUrl;
extern const Setting versionGateUrl;
// The maker's download page, named in the version gate's update message.
extern const Setting downloadPageUrl;
extern const Setting thetvdbApiUrl;
extern const Setting thetvdbWebUrl;
extern const Setting thetvdbApiKey;
extern const Setting thetvdbUserKey;
extern const Setting thetvdbUserName;
extern const Setting fanartApiUrl;
extern const Setting fanartApiKey;
extern const Setting tmdbApiUrl;
extern const Setting tmdbImageUrl;
extern const Setting tmdbApiKey;
extern const Setting traktApiUrl;
extern const Setting traktClientId;
extern const Setting guestUser;
extern const Setting guestPassword;
extern const Setting databaseFile;
// Image host of the catalogue site (the default Cast image lies there).
extern const Setting siteImageUrl;
// Cast receivers added by address, for networks without mDNS: "host[:port][=name]" items
// separated by commas.
extern const Setting castReceivers;
// Video and audio outputs of the player ("libmpv" draws into the app's window; tests use "null").
extern const Setting playerVideoOutput;
extern const Setting playerAudioOutput;
// The player's hardware decoding (mpv's "hwdec"): "auto-safe" where the machine has it, "no"
// to decode in software.
extern const Setting playerHardwareDecoding;
// MiB the picture cache may take on disk (whole MiB, at least 1; anything else means the default).
extern const Setting imageCacheMiB;
// Milliseconds a load the user waits for (a catalogue section, a search, the links, a play, the
// sign-in page) may take before it ends with an error that offers to try again (whole
// milliseconds, at least 1; anything else means the default, a little over the site's page
// deadline).
extern const Setting loadTimeLimitMs;
// The D-Bus bus the player offers itself on to the desktop's media keys and media panel
// (MPRIS); empty: the session bus.
extern const Setting mediaPanelBus;

// Every setting above, in the order the README lists them.
const std::vector<const Setting*>& all();

// siteBareUrl's value, or siteUrl with a leading "www." removed from its host.
std::string siteBareAddress();

}  // namespace settings
