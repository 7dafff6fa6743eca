/*
 * Turns the site's link count text into a row label; the singular word is used only for a count of
 * exactly one once leading zeros are dropped.
 */
#include "screens/LinkCountText.h"

#include <algorithm>
#include <cctype>

std::string linkCountText(const std::string& count, bool capitals) {
    if (count.empty() || !std::all_of(count.begin(), count.end(), [](unsigned char c) { return std::isdigit(c); }))
        return {};
    // Leading zeros say nothing more: "01" is one link.
    const auto first = count.find_first_not_of('0');
    // A count made only of zeros, such as "000", becomes "0 enlaces".
    const std::string number = first == std::string::npos ? "0" : count.substr(first);
    const char* word = number == "1" ? (capitals ? " ENLACE" : " enlace") : (capitals ? " ENLACES" : " enlaces");
    return number + word;
}
