/*
 * Removes line feeds and tabs everywhere first, then trims both ends.
 */
#include "support/text/CleanScrapedText.h"

#include "support/text/TrimText.h"

std::string cleanScrapedText(std::string text) {
    return trimWhitespaceAndNewlines(removeAll(removeAll(text, "\n"), "\t"));
}
