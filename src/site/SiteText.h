#pragma once

#include <optional>
#include <string>

// Small text rules of the site client.
namespace site {

// The value the site encodes in the name of a host or language image: the last "/" piece
// of the source, cut before its first ".png" ("…/hosts/openload.png" gives "openload",
// "x.jpg" stays "x.jpg", ".png" alone gives "").
std::string imageName(const std::string& source);

// `text` percent-encoded as one path segment of an address: letters, digits and "-._~"
// stay, every other byte (UTF-8 of accented letters, "/", "%", "?", "#", spaces) is
// written %XX, so an id, a status word or a search text can neither leave its segment
// nor break the address. Nullopt for "." and "..", which no encoding keeps in their
// segment: the request that would carry one is refused before it is sent.
std::optional<std::string> pathSegment(const std::string& text);

// Each word's first letter in upper case and its other letters in lower case.
std::string capitalized(const std::string& text);

// The search text as the user typed it: the catalogue tab hands it over with every space
// written "%20".
std::string typedSearchText(const std::string& query);

}  // namespace site
