#pragma once

#include <functional>
#include <string>

class Scrapper;

// Brings one of the user's lists into MyMedia. The completion reports once or twice:
// `anotherReportFollows` is true for a first report after which the list page is still
// being loaded, and false for the last report, so a caller can chain on the last one.
using SyncCompletion = std::function<void(bool failed, bool anotherReportFollows)>;

// A series list ("Pending", "Following", "Favorites", "Seen"). Until the site has served the
// list's page in this session (site::Account::listReadThisSession), the word's MyMedia series
// list is set at once to the stored list, in the site's order with the marks made since
// (first report), and the list page is then loaded into it (second report, failed when the
// page failed; a failed page is asked again by the next sync). Once the page has been read,
// the list is left as it is and reported once, whatever it holds. The page carries the
// session's stamp: an answer that lands after the session ended (sign-out, a change of
// account, a new login) stores and shows nothing and is reported as failed.
void syncSeriesList(const std::string& word, Scrapper& scrapper, const SyncCompletion& completion);

// The same for a film list ("Pending", "Favorites", "Seen").
void syncPelisList(const std::string& word, Scrapper& scrapper, const SyncCompletion& completion);
