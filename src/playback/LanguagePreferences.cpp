/*
 * Maps picker rows to stored texts and back through a single table, whose row 0 is the empty text,
 * meaning no preference.
 */
#include "playback/LanguagePreferences.h"

#include <array>

namespace languageprefs {
namespace {

constexpr std::array<const char*, 4> kValues{"", "spanish", "english", "latino"};

}  // namespace

std::string valueForRow(int row) {
    return row > 0 && row < static_cast<int>(kValues.size()) ? kValues[static_cast<std::size_t>(row)] : "";
}

int rowForValue(const std::optional<std::string>& stored, int rowCount) {
    if (!stored || stored->empty()) return 0;
    // The search starts at row 1 and stops at the picker's size, so "latino" in a three-row picker
    // gives 0.
    for (int row = 1; row < static_cast<int>(kValues.size()) && row < rowCount; ++row) {
        if (*stored == kValues[static_cast<std::size_t>(row)]) return row;
    }
    return 0;
}

}  // namespace languageprefs
