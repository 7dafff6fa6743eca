#pragma once

#include <string>
#include <string_view>

struct sqlite3;

namespace db {

// Full Unicode case folding (ICU), so "ÁRBOL" and "árbol", or "STRASSE" and "straße", compare equal.
std::string foldCase(std::string_view text);

// True when `haystack` contains `needle`, compared without regard to case. An empty needle
// is contained in every text.
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);

// Registers the SQL function nc_contains(haystack, needle) with the same meaning.
void registerCaseFoldingFunctions(sqlite3* connection);

}  // namespace db
