#pragma once

#include "AccountState.h"
#include "Catalogue.h"

#include <QDate>

#include <string>
#include <vector>

// The demo site's pages, written in the markup the real site uses (the same markup as the
// test fixtures under tests/support/fixtures/site/). `site` is the site's address.
namespace demo::pages {

std::string escape(const std::string& text);

// A page of titles (catalogue section, user list or search results).
std::string titleList(const std::string& site, const std::string& pageTitle, const std::vector<const Title*>& titles,
                      bool withKind = false);
// A title page; the account's marks decide which episodes are shown seen.
std::string titlePage(const std::string& site, const Catalogue& catalogue, const Title& title,
                      const AccountState& account);
// The links page of a film or an episode.
std::string linksPage(const std::string& site, const std::string& pageTitle, const std::vector<Link>& links);
// The page of one link, whose button leads to the link's redirect.
std::string linkPage(const Link& link);
// The page a redirect ends on: the video host's page of the link.
std::string hostPage(const Link& link);
// The calendar answer: {"result": [...]} with the episodes that air in the month of `from`
// (seconds since 1970, UTC).
std::string calendar(const std::string& site, const Catalogue& catalogue, long long from);

}  // namespace demo::pages
