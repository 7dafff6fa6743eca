#pragma once

#include <optional>
#include <string>

// The stored values of the language-filter preferences and the picker rows that show them:
// row 0 "" (no preference), 1 "spanish", 2 "english", 3 "latino".
namespace languageprefs {

inline constexpr const char* onlyKey = "languageOnly";
inline constexpr const char* audioKey = "language";
inline constexpr const char* subtitleKey = "sub";

// The text stored for a chosen row; the empty text for row 0 and any row outside the table.
std::string valueForRow(int row);
// The row that shows a stored text in a picker of `rowCount` rows; 0 for a missing, empty
// or unknown text and for a row the picker does not have.
int rowForValue(const std::optional<std::string>& stored, int rowCount);

}  // namespace languageprefs
