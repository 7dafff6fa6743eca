#pragma once

#include <string>

class Scrapper;
class SearchResultsHandler;

// Looks a text up in the titles stored on the device, the media API and the site's search
// page, and reports what each source finds to `screen` (showSearchResults, on the main
// thread): the stored matches at once (when there are any), then the media API's titles
// (when it finds any) and the search page's list (stored matches followed by the page's
// titles) as their answers arrive. `query` is the text of the search field with every
// space written "%20". Starting a search makes the screen drop every later report of its
// earlier searches; a screen that is destroyed gets no report.
void searchMedia(const std::string& query, Scrapper& scrapper, SearchResultsHandler& screen);
