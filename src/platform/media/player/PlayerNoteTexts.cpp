#include "platform/media/player/PlayerNoteTexts.h"

#include <QLocale>
#include <QString>

#include <cmath>

namespace media {

std::string rateText(double rate) {
    // Two decimals at most, trailing zeros dropped: 1 -> "1", 1.5 -> "1,5", 0.75 -> "0,75".
    QString text = QLocale(QLocale::Spanish, QLocale::Spain).toString(rate, 'f', 2);
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith(',')) text.chop(1);
    return text.toStdString() + "x";
}

std::string rateNote(double rate) { return "Velocidad " + rateText(rate); }

std::string volumeNote(double volume, bool muted) {
    if (muted) return "Silencio";
    return "Volumen " + std::to_string(static_cast<int>(std::lround(volume))) + " %";
}

std::string skipNote(double seconds) {
    const long whole = std::lround(std::fabs(seconds));
    // Built in place: GCC 12 warns (-Wrestrict) on a literal prepended to a temporary string.
    std::string note = seconds < 0 ? "-" : "+";
    note += std::to_string(whole);
    note += " s";
    return note;
}

}  // namespace media
