#include "platform/media/player/MediaTrack.h"

#include <QLocale>
#include <QString>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace media {

std::string spanishLanguageName(const std::string& tag) {
    // "pt-BR", "en_US": the language is the part before the region.
    const QString code = QString::fromStdString(tag.substr(0, tag.find_first_of("-_"))).toLower();
    if (code.isEmpty()) return {};
    // Qt reads two- and three-letter codes (ISO 639-1, 639-2/B and /T) and gives the two-letter
    // one that ICU names in Spanish.
    const QLocale::Language language = QLocale::codeToLanguage(code, QLocale::AnyLanguageCode);
    if (language == QLocale::AnyLanguage || language == QLocale::C) return {};
    const QString iso = QLocale::languageToCode(language, QLocale::ISO639Part1 | QLocale::ISO639Part2);
    icu::UnicodeString name;
    icu::Locale(iso.toStdString().c_str()).getDisplayLanguage(icu::Locale("es"), name);
    std::string text;
    name.toUTF8String(text);
    // ICU answers with the code itself when it has no name for it.
    if (text.empty() || QString::fromStdString(text) == iso) return {};
    QString spanish = QString::fromStdString(text);
    spanish[0] = spanish[0].toUpper();
    return spanish.toStdString();
}

std::string trackName(const MediaTrack& track, int place) {
    const std::string language = spanishLanguageName(track.language);
    if (language.empty()) return track.title.empty() ? "Pista " + std::to_string(place) : track.title;
    // A title that only repeats the language adds nothing.
    const QString title = QString::fromStdString(track.title);
    if (title.isEmpty() || title.compare(QString::fromStdString(language), Qt::CaseInsensitive) == 0) return language;
    return language + " (" + track.title + ")";
}

std::vector<MediaTrack> tracksOfKind(const std::vector<MediaTrack>& tracks, MediaTrack::Kind kind) {
    std::vector<MediaTrack> found;
    for (const auto& track : tracks)
        if (track.kind == kind) found.push_back(track);
    return found;
}

}  // namespace media
