#pragma once

#include <QImage>

#include <optional>
#include <string>

// Which of the app's bundled images a link row shows for a link's audio language, subtitle
// language and host. Names are compared after Unicode lower-casing and without trimming.
// Every image comes from the app's own artwork: a name read from a page only selects one.
namespace linkrow {

// The language image's name: "castellano", "english", "latino", "catalan"; empty for "ruso"
// and for any language outside the table (the row shows no image).
std::string languageImageName(const std::string& idioma);
// "cast_sub", "english_sub", or empty (no image).
std::string subtitleImageName(const std::string& subtitulos);
// The table's "-1" image of a known host; for any other host the lower-cased host itself,
// provided it is a plain name (letters, digits, "_" and "-"); else empty.
std::string hostImageName(const std::string& host);

// The bundled image of that name; a null image for an empty name or when the app has none.
QImage bundledImage(const std::string& name);

// What a language picture says, in words ("spanish" -> "Castellano", "english" -> "Inglés");
// a language outside the table as the page names it.
std::string languageWords(const std::string& idioma);

// Unicode lower-casing, the same whatever the user's language.
std::string lowercased(const std::string& text);

}  // namespace linkrow
