/*
 * Maps names taken from a page (language, subtitles, host) to bundled image names through fixed
 * tables, lower-casing each name first. An unknown host falls back to its own name only when that
 * name is plain, so hostImageName passes on no other text.
 */
#include "playback/LinkRowImages.h"

#include "platform/ui/core/Image.h"

#include <QString>

#include <algorithm>
#include <array>
#include <utility>

namespace linkrow {
namespace {

using Entry = std::pair<const char*, const char*>;

constexpr std::array<Entry, 4> kLanguages{{
    {"spanish", "castellano"}, {"english", "english"}, {"latino", "latino"}, {"catalan", "catalan"}}};

constexpr std::array<Entry, 2> kSubtitles{{{"spanish", "cast_sub"}, {"english", "english_sub"}}};

constexpr std::array<Entry, 9> kHosts{{{"streamcloud", "Streamcloud-1"},
                                       {"openload", "openload-1"},
                                       {"streamplay", "streamplay-1"},
                                       {"streamango", "streamango-1"},
                                       {"powvideo", "powvideo-1"},
                                       {"vidoza", "vidoza-1"},
                                       {"nowvideo", "nowvideo-1"},
                                       {"gamovideo", "gamovideo-1"},
                                       {"flashx", "flashx-1"}}};

template <std::size_t N>
std::string lookUp(const std::array<Entry, N>& table, const std::string& key) {
    for (const auto& [name, image] : table) {
        if (key == name) return image;
    }
    return {};
}

// A host name that can only name an image, never a path or another kind of resource.
bool isPlainName(const std::string& name) {
    // At most 64 characters, all lower-case ASCII letters, digits, "_" or "-". The key is already
    // lower-cased, so "MyHost" passes as "myhost", while "my.host" is refused.
    return !name.empty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace

std::string lowercased(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

std::string languageWords(const std::string& idioma) {
    static constexpr std::array<Entry, 4> kWords{{
        {"spanish", "Castellano"}, {"english", "Ingl\u00e9s"}, {"latino", "Latino"}, {"catalan", "Catal\u00e1n"}}};
    const std::string words = lookUp(kWords, lowercased(idioma));
    // A language outside the table is returned as given, in its original case.
    return words.empty() ? idioma : words;
}

std::string languageImageName(const std::string& idioma) { return lookUp(kLanguages, lowercased(idioma)); }

std::string subtitleImageName(const std::string& subtitulos) { return lookUp(kSubtitles, lowercased(subtitulos)); }

std::string hostImageName(const std::string& host) {
    const std::string key = lowercased(host);
    // A known host gets its table name; for example "OpenLoad" becomes "openload" and then
    // "openload-1".
    if (std::string known = lookUp(kHosts, key); !known.empty()) return known;
    return isPlainName(key) ? key : std::string();
}

// An empty name gives a null image without asking imageNamed.
QImage bundledImage(const std::string& name) { return name.empty() ? QImage() : ui::imageNamed(name); }

}  // namespace linkrow
