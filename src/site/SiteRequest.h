#pragma once

#include "platform/html/HtmlDocument.h"
#include "platform/net/http/HttpResponse.h"

#include <functional>
#include <optional>
#include <string>

// How every request to the catalogue web site is made and answered.
namespace site {

using PageCompletion = std::function<void(const net::HttpResponse& answer)>;

// GETs a site page through the HTTP client's default session (no parameters, no extra
// headers); the completion runs on the main queue. Makes sure the site session is set up.
void getPage(const std::string& url, PageCompletion completion);

// The answer of a request that was refused before it was sent: no response, `error` set.
net::HttpResponse refusedAnswer(std::string error);

// A page counts only when an HTTP response came with status exactly 200.
bool isAccepted(const net::HttpResponse& answer);

// The page of an accepted answer as an HTML document; nullopt when the body cannot be
// parsed (an empty body included).
std::optional<HtmlDocument> parsePage(const net::HttpResponse& answer);

// True when `address` is an absolute address on the site itself: the scheme, host and port
// of the site's base address (a port left out counts as the scheme's own).
bool isSiteAddress(const std::string& address);

// The site's base address as a URL's host, with the port when the address names one
// ("www.example.net", "127.0.0.1:8080").
std::string siteHost();

}  // namespace site

// Stores the cookies that one site answer sets: in the user default "savedCookies" (one
// property dictionary per cookie; the defaults file is readable by the user alone) and in
// the shared cookie storage, both for the address that was asked for (not the one reached
// after redirects). An answer without an HTTP response changes nothing, nor one whose last hop
// is not the site (a redirect to another host: that host's cookies are never the site's). Called on every
// accepted site page before it is read. A cookie whose text is not UTF-8 is stored in the
// cookie storage byte for byte but left out of "savedCookies" (JSON holds text only), with a
// console line.
void saveCookies(const net::HttpResponse& answer);
