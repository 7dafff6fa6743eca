#pragma once

#include "site/RequestFailure.h"
#include "site/ServedPage.h"

#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/html/HtmlDocument.h"
#include "platform/net/http/HttpResponse.h"
#include "site/Account.h"

#include <functional>
#include <memory>

// Answer handlers of the site's links pages (the links of an episode or a film) and link
// pages (one link's redirect path). They run on the main queue, in the answer of a GET
// that their caller sent, and store what they read before they report.

// Shared between the caller of a links-page request and its answer: the caller sets it
// once it has already acted on the links stored before the answer; from then on the
// answer stores the page's links but no longer reports.
using DoneFlag = std::shared_ptr<bool>;
using LinksContinuation = std::function<void(bool failed)>;

// Stores the links of an episode's links page and makes the episode's list exactly the
// page's links in page order: a link kept keeps its resolution data, a link the page no
// longer shows leaves the list; a page whose links' container ("#online") holds no link
// empties it. Reports failure (while `done` is false), storing nothing, for no answer, a
// status other than 200, an episode that is no longer stored, an unreadable page, a page
// that is not a links page (the login form, whose lapse is reported, or a notice or error
// page without the container) or a link that could not be written. `asked` is the account's
// session as the page was requested: the login form is a lapse of that session only.
void parseEnlacesPage(const net::HttpResponse& answer, const db::ThreadSafeReference<Capitulo>& episode,
                      site::SessionNumber asked, const DoneFlag& done, const LinksContinuation& continuation);

// The same for a film, whose links are listed under its details; a title without stored
// details has nowhere to list them and is a failure.
void parseMediaEnlacesPage(const net::HttpResponse& answer, const db::ThreadSafeReference<Media>& title,
                           site::SessionNumber asked, const DoneFlag& done, const LinksContinuation& continuation);

// One "a.aporte" element of an episode's (or film's) links page, stored with `database`
// (the calling thread's handle): a link already stored under the same address keeps its
// resolved finalLink and hostLink and its places in lists, and gets the page's values; a
// new link is stored. Either is listed under the item unless it already is. An element
// without an address is skipped. False when the write failed.
bool parseEnlace(const HtmlElement& element, const std::shared_ptr<Capitulo>& episode, db::Database& database);
bool parseMediaEnlace(const HtmlElement& element, const std::shared_ptr<Media>& title, db::Database& database);

// Stores the redirect path of a link page (the first anchor of its first ".visit-buttons",
// "" when there is none) as the link's finalLink. `link` is a stored link of the calling
// thread. Reports failure for no answer, a status other than 200, an unreadable page, or
// a path that could not be stored.
void parseFinalLink(const net::HttpResponse& answer, const std::shared_ptr<Enlace>& link,
                    const std::function<void(bool failed)>& completion);

namespace site {
// The failure of a link page that is the site's as a whole: no answer, a 5xx, or the login form
// in its place (which reports a lapse of the session `asked`). nullopt for any other answer,
// which only the page's redirect path can judge.
std::optional<RequestFailure> linkPageFailure(const net::HttpResponse& answer, SessionNumber asked);
}  // namespace site
