#pragma once

#include "site/Account.h"

#include <cstddef>

class HtmlNode;

namespace net {
struct HttpResponse;
}

// What the site served for a page asked of it. Once a session lapses the site answers every
// page with its login form, a maintenance or rate-limit notice or an error page can come with
// status 200 as well, the site may redirect a page to another one (its home page), and a page
// may come whose items cannot be read (a markup change, a half-rendered page): none of them is
// the page asked, and none may stand for it (a stored list, catalogue page or link list is
// never replaced by what such a page lacks). Whether a page is the page asked is decided here
// alone, from its final address and its markup together.
namespace site {

enum class ServedPage {
    asked,      // the page asked for, with or without titles or links
    loginForm,  // the site's login form
    other,      // anything else: a notice, an error page, another page, unreadable items
};

// The title items (".media-container") of a catalogue, list or search page: how many the page
// holds and how many of them could be read (those with an id).
struct TitleItems {
    std::size_t found = 0;
    std::size_t readable = 0;
};

// A catalogue, list or search page, `answer` parsed as `page`, is the page asked when
//  - it ends at the path asked (after redirects; a trailing slash makes no difference), and
//  - it holds items of which at least one can be read, or no item and the titles' container
//    (".media-list": the page asked, empty).
// The login form is `loginForm` wherever it was served (in the page's place or at the end of
// a redirect); anything else is `other`. A page of which only some items can be read is the
// page asked (those that read are taken), and a console line says how many were left out.
ServedPage servedTitlesPage(const net::HttpResponse& answer, const HtmlNode& page, TitleItems items);

// One of the user's list pages, `answer` parsed as `page`, is the list when it is the page asked
// as above, every item it holds can be read, and it is not a visitor's page (showsSignedOutMenu:
// `loginForm`, a lapse like the login form itself). The rule: a list page holds the list's titles and
// nothing else, so an item that cannot be read is a title of the list, and a list taken without
// it would lose it (the stored list shrinks, the title loses its list word). Such a page is
// `other`, said in one console line, and the stored list stays as it was.
ServedPage servedListPage(const net::HttpResponse& answer, const HtmlNode& page, TitleItems items);

// The site's login form: the page with the form's password field.
bool isLoginForm(const HtmlNode& page);

// A page served to a visitor: its menu links to the site's login page (a signed-in user's
// menu offers the sign-out instead). The page's links are read against `pageAddress`, where it
// was served from.
bool showsSignedOutMenu(const HtmlNode& page, const std::string& pageAddress);

// A links page (an episode's or a film's): the page asked when it has the links' container
// ("#online"), whether or not that holds any link.
ServedPage servedLinksPage(const HtmlNode& page);

// What a page that is not the page asked says beyond its own failure: the login form, served
// while the user is signed in ("logged"), is a lapse of the session `asked` (the account's
// session as the page was requested), reported only while that session is still the current
// one (reportSessionLapse). Any other page says nothing. Main thread.
void noteServedInstead(ServedPage served, SessionNumber asked);

}  // namespace site
