/*
 * Small text helpers for site pages. They give an image's file name without its path and ".png",
 * capitalize each run of non-space characters, and turn a "%20"-encoded search query back into the
 * text typed. pathSegment defers to net::pathSegment.
 */
#include "site/SiteText.h"

#include "platform/net/http/UrlEncoding.h"

#include <QString>

namespace site {

std::string imageName(const std::string& source) {
    auto slash = source.rfind('/');
    std::string last = slash == std::string::npos ? source : source.substr(slash + 1);
    // Cuts at the first ".png", so "a.png.png" gives "a".
    auto png = last.find(".png");
    return png == std::string::npos ? last : last.substr(0, png);
}

std::optional<std::string> pathSegment(const std::string& text) { return net::pathSegment(text); }

std::string capitalized(const std::string& text) {
    QString in = QString::fromStdString(text);
    QString out;
    out.reserve(in.size());
    bool wordStart = true;
    for (QChar c : in) {
        if (c.isSpace()) {
            wordStart = true;
            out += c;
        } else {
            out += wordStart ? c.toUpper() : c.toLower();
            wordStart = false;
        }
    }
    return out.toStdString();
}

std::string typedSearchText(const std::string& query) {
    std::string text;
    text.reserve(query.size());
    for (std::size_t at = 0; at < query.size();) {
        // Only "%20" is decoded: "%2520" stays as it is, and a "%2" at the very end is copied
        // literally.
        if (query.compare(at, 3, "%20") == 0) {
            text.push_back(' ');
            at += 3;
        } else {
            text.push_back(query[at++]);
        }
    }
    return text;
}

}  // namespace site
