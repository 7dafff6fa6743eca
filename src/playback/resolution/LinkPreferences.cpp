/*
 * Builds and reads the language preferences that link choice uses. A label maps to audio and
 * subtitle values, both starting at kAllLanguages, and a lookup returns nothing for a key absent
 * from the map.
 */
#include "playback/resolution/LinkPreferences.h"

namespace resolution {

LinkPreferences preferencesForLabel(const std::string& label) {
    LinkPreferences preferences{{kAudioKey, kAllLanguages}, {kSubsKey, kAllLanguages}};
    // Only VOSE restricts subtitles; an unknown label leaves both keys at kAllLanguages.
    if (label == "VOSE") {
        preferences[kAudioKey] = "english";
        preferences[kSubsKey] = "spanish";
    } else if (label == "LATINO") {
        preferences[kAudioKey] = "latino";
    } else if (label == "CASTELLANO") {
        preferences[kAudioKey] = "spanish";
    }
    return preferences;
}

std::optional<std::string> preference(const LinkPreferences& preferences, const char* key) {
    auto it = preferences.find(key);
    if (it == preferences.end()) return std::nullopt;
    return it->second;
}

bool wantsAllLinks(const LinkPreferences& preferences) {
    return preference(preferences, kAudioKey) == std::optional<std::string>(kAllLanguages);
}

}  // namespace resolution
