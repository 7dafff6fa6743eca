#pragma once

// The parts of a large site page that surround its items: the head with its many stylesheets,
// inline styles and a state script, the genre menu, the year filters and the legal footer. The
// page benchmarks build their pages from these so each page weighs about the same as the site's.

#include <string>

namespace bench {

// From the doctype to the end of the inline styles; the head is still open.
inline std::string pageHeadWithStyles(const std::string& title) {
    std::string head =
        "<!DOCTYPE html><html lang=\"es\"><head><meta charset=\"utf-8\"><title>" + title + "</title>"
        "<meta name=\"_token\" content=\"Zx81AbCdEfGhIjKlMnOpQrStUvWxYz0123456789\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
    for (int i = 0; i < 40; ++i) {
        head += "<link rel=\"stylesheet\" href=\"/css/bundle-" + std::to_string(i) + ".css?v=20240101\">";
    }
    head += "<style>";
    for (int i = 0; i < 900; ++i) {
        head += ".c" + std::to_string(i) + " .media-container > .x{margin:0 auto;padding:4px 8px;color:#f96805}";
    }
    head += "</style>";
    return head;
}

// The page's state as an inline script of 900 entries, each holding `word` in markup.
inline std::string stateScript(const std::string& word) {
    std::string script = "<script>window.__STATE__={";
    for (int i = 0; i < 900; ++i) script += "\"k" + std::to_string(i) + "\":[1,2,3,\"<b>" + word + "</b>\"],";
    script += "\"end\":0};</script>";
    return script;
}

// The 250 entries of the header's genre menu.
inline std::string genreMenuItems() {
    std::string items;
    for (int i = 0; i < 250; ++i) {
        items += "<li class=\"menu-item dropdown\"><a class=\"menu-link\" href=\"/genero/" + std::to_string(i) +
                 "\" title=\"G&eacute;nero " + std::to_string(i) + "\"><i class=\"icon icon-" + std::to_string(i % 9) +
                 "\"></i><span class=\"menu-text\">G&eacute;nero " + std::to_string(i) + "</span></a></li>";
    }
    return items;
}

// The sidebar's 200 year checkboxes.
inline std::string yearFilterItems() {
    std::string items;
    for (int i = 0; i < 200; ++i) {
        items += "<div class=\"checkbox filter\"><label class=\"filter-label\"><input type=\"checkbox\" name=\"year[]\" "
                 "value=\"" + std::to_string(1900 + i) + "\"><span class=\"count badge\">" + std::to_string(i * 7) +
                 "</span> " + std::to_string(1900 + i) + "</label></div>";
    }
    return items;
}

// The footer's 120 legal paragraphs.
inline std::string legalFooterParagraphs() {
    std::string paragraphs;
    for (int i = 0; i < 120; ++i) {
        paragraphs += "<p class=\"footer-text small\">Texto legal del sitio, p&aacute;rrafo " + std::to_string(i) +
                      ". <a class=\"footer-link\" href=\"/legal/" + std::to_string(i) + "\">Leer</a></p>";
    }
    return paragraphs;
}

}  // namespace bench
