#pragma once

class HtmlNode;

// What the site served for a page asked of it. Once a session lapses the site answers every
// page with its login form, and a maintenance or rate-limit notice or an error page can come
// with status 200 as well: none of them is the page asked, and none may stand for it (a
// stored list, catalogue page or link list is never replaced by what such a page lacks).
namespace site {

enum class ServedPage {
    asked,      // the page asked for, with or without titles or links
    loginForm,  // the site's login form
    other,      // anything else: a notice, an error page
};

// A catalogue, list or search page that holds no title item (".media-container"): the page
// asked, empty, when it has the titles' container (".media-list").
ServedPage servedWithoutTitles(const HtmlNode& page);

// A links page (an episode's or a film's): the page asked when it has the links' container
// ("#online"), whether or not that holds any link.
ServedPage servedLinksPage(const HtmlNode& page);

// What a page that is not the page asked says beyond its own failure: the login form, served
// while the user is signed in, is a lapsed session, reported as a title page reports one
// (reportSessionLapse). Any other page says nothing. Main thread.
void noteServedInstead(ServedPage served);

}  // namespace site
