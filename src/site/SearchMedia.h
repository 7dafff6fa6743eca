#pragma once

#include <string>

class Scrapper;
class SearchResultsHandler;

// Looks a text up in the titles stored on the device, the media API and the site's search
// page, and reports to `screen` (showSearchResults, on the main thread): the stored matches at
// once (when there are any), the media API's titles when they find any before the search page
// has shown its titles, and the search page's titles, each once in page order, when it has
// any. An empty or failed page keeps what is shown, and is reported only when nothing was: an
// empty one as no titles, a failed one through `searchFailed`. `query` is the text of the search field with every space written "%20". Starting a
// search makes the screen drop every later report of its earlier searches; a screen that is
// destroyed gets no report.
void searchMedia(const std::string& query, Scrapper& scrapper, SearchResultsHandler& screen);
