#include "platform/media/player/StreamText.h"

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <vector>

namespace media {

namespace {

constexpr char32_t kEscape = 0x1b;
constexpr char32_t kBell = 0x07;

bool turnsDirection(char32_t c) {
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

bool isLineSeparator(char32_t c) { return c == 0x2028 || c == 0x2029; }

// The index past the escape sequence that starts at `at` (an ESC): CSI ("ESC [" up to its final
// byte), OSC ("ESC ]" up to BEL or "ESC \"), or ESC and the one character after it.
std::size_t pastEscape(const std::vector<char32_t>& text, std::size_t at) {
    std::size_t i = at + 1;
    if (i >= text.size()) return i;
    if (text[i] == U'[') {
        for (++i; i < text.size(); ++i)
            if (text[i] >= 0x40 && text[i] <= 0x7e) return i + 1;
        return i;
    }
    if (text[i] == U']') {
        for (++i; i < text.size(); ++i) {
            if (text[i] == kBell) return i + 1;
            if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == U'\\') return i + 2;
        }
        return i;
    }
    return i + 1;
}

}  // namespace

std::string streamText(const std::string& text, std::size_t maxCharacters) {
    const QList<uint> decoded = QString::fromStdString(text).toUcs4();
    const std::vector<char32_t> characters(decoded.begin(), decoded.end());
    std::vector<char32_t> kept;
    kept.reserve(std::min(characters.size(), maxCharacters + 1));
    for (std::size_t i = 0; i < characters.size() && kept.size() <= maxCharacters;) {
        const char32_t c = characters[i];
        if (c == kEscape) {
            i = pastEscape(characters, i);
            continue;
        }
        ++i;
        if (turnsDirection(c)) continue;
        // Tabs and line breaks part words as a blank does; other controls are dropped.
        const bool blank = QChar::isSpace(c) || isLineSeparator(c);
        if (!blank && QChar::category(c) == QChar::Other_Control) continue;
        if (blank && (kept.empty() || kept.back() == U' ')) continue;
        kept.push_back(blank ? U' ' : c);
    }
    while (!kept.empty() && kept.back() == U' ') kept.pop_back();
    if (kept.size() > maxCharacters) {
        kept.resize(maxCharacters > 0 ? maxCharacters - 1 : 0);
        while (!kept.empty() && kept.back() == U' ') kept.pop_back();
        if (maxCharacters > 0) kept.push_back(U'\u2026');
    }
    return QString::fromUcs4(kept.data(), static_cast<qsizetype>(kept.size())).toStdString();
}

}  // namespace media
