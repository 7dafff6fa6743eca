/*
 * Case-insensitive substring search: both texts are folded with ICU and searched in each other.
 * The same test is offered to C++ callers and to SQLite queries as nc_contains.
 */
#include "platform/db/CaseFolding.h"

#include "platform/db/Error.h"

#include <sqlite3.h>
#include <unicode/unistr.h>
#include <unicode/uchar.h>

namespace db {

namespace {

icu::UnicodeString folded(std::string_view text) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    return unicode;
}

std::string_view argumentText(sqlite3_value* value) {
    // The text is read before its byte count, so the count matches the UTF-8 form SQLite returned.
    // A null pointer gives an empty view.
    auto data = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (!data) return {};
    return {data, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void ncContains(sqlite3_context* context, int, sqlite3_value** arguments) {
    // If either argument is SQL NULL the result is 0, not NULL.
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    sqlite3_result_int(context, containsIgnoringCase(argumentText(arguments[0]), argumentText(arguments[1])));
}

}  // namespace

std::string foldCase(std::string_view text) {
    std::string out;
    folded(text).toUTF8String(out);
    return out;
}

bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    // An empty needle returns true without folding either text.
    if (needle.empty()) return true;
    // indexOf returns -1 when the needle is absent. "STRASSE" contains "straße" because both fold
    // to "strasse".
    return folded(haystack).indexOf(folded(needle)) >= 0;
}

void registerCaseFoldingFunctions(sqlite3* connection) {
    // The function is registered as deterministic and UTF-8. If registration fails, db::Error is
    // thrown carrying SQLite's message.
    if (sqlite3_create_function_v2(connection, "nc_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &ncContains, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(std::string("cannot register nc_contains: ") + sqlite3_errmsg(connection));
}

}  // namespace db
