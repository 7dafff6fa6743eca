#pragma once

#include <map>
#include <optional>
#include <string>

// The audio and subtitle languages a one-click request asks for, built from the label the
// user tapped in the "Audio" sheet.
namespace resolution {

// Any language.
inline constexpr const char* kAllLanguages = "all";
inline constexpr const char* kAudioKey = "audio";
inline constexpr const char* kSubsKey = "subs";

// "audio" and "subs", each a language word of the links pages or "all".
using LinkPreferences = std::map<std::string, std::string>;

// "VOSE": English audio with Spanish subtitles; "LATINO": Latin-American audio, any subtitles;
// "CASTELLANO": Spanish audio, any subtitles; any other text (compared exactly, so "Vose" too):
// every link ("all", "all").
LinkPreferences preferencesForLabel(const std::string& label);

// The value under `key`; nothing when the key is missing (which matches no link).
std::optional<std::string> preference(const LinkPreferences& preferences, const char* key);

// True when the request asked for every link: the links screen opens instead of a choice.
bool wantsAllLinks(const LinkPreferences& preferences);

}  // namespace resolution
