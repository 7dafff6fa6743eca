#include "support/HexColor.h"

#include <QString>

#include <cstdint>

namespace {

// Reads leading hexadecimal digits as a scanner does: an optional "0x", then digits up to
// the first other character; a number too large for `bits` bits gives the largest value.
std::uint64_t scanHex(const QString& text, int bits) {
    const std::uint64_t max = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
    bool overflow = false;
    std::uint64_t value = 0;
    qsizetype i = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) i = 2;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c.unicode() - '0';
        else if (c >= 'a' && c <= 'f') digit = c.unicode() - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c.unicode() - 'A' + 10;
        else break;
        if (value > (max >> 4)) overflow = true;
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    return overflow ? max : (value & max);
}

QColor fromRgb(std::uint64_t value) {
    return QColor::fromRgbF(static_cast<float>((value >> 16) & 0xFF) / 255.0f,
                            static_cast<float>((value >> 8) & 0xFF) / 255.0f,
                            static_cast<float>(value & 0xFF) / 255.0f, 1.0f);
}

}  // namespace

QColor colorFromHexString(std::string_view hex) {
    QString text = QString::fromUtf8(hex.data(), static_cast<qsizetype>(hex.size())).trimmed().toUpper();
    if (text.startsWith('#')) text.remove(0, 1);
    // Counted as characters as the user sees them, not as bytes.
    if (text.toUcs4().size() != 6) return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    return fromRgb(scanHex(text, 32));
}

QColor colorInitFromHex(std::string_view hex) {
    return fromRgb(scanHex(QString::fromUtf8(hex.data(), static_cast<qsizetype>(hex.size())), 64));
}
