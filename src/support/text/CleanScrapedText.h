#pragma once

#include <string>

// A text taken from a scraped page without its line feeds and tabs (removed wherever they
// are) and without white space and line breaks at both ends.
std::string cleanScrapedText(std::string text);
