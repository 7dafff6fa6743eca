#pragma once
// The store of a year of use, made with the app's own model and storing code: catalogue pages
// of titles as the site lists them, titles opened with their details, seasons, episodes (some
// seen) and links, the user's four series lists, and a picture cache at its bound. The
// benchmarks start the app on it; a test builds it small and checks it is consistent.

#include <cstdint>
#include <filesystem>
#include <string>

namespace db {
class Database;
}

namespace benchsupport {

struct YearOfUseSize {
    int titles = 10000;           // in catalogue pages: 2 of every 5 series, the rest films
    int opened = 2000;            // series opened: the lists' titles, with details and seasons
    int seasonsPerTitle = 2;      // of an opened series
    int episodesPerSeason = 10;
    int linksPerEpisode = 10;
    int longSeriesSeasons = 20;   // the first opened series is a long one
    int longSeriesEpisodes = 25;  // episodes in each of its seasons
    int listTitles = 500;         // in each of the four series lists
    int seenEpisodes = 20000;     // the first episodes of the opened series, in order
    std::uint64_t pictureBytes = std::uint64_t{256} * 1024 * 1024;  // the picture cache's bound
    int pageSize = 60;            // titles on a catalogue page, as the site serves them
};

// What was stored.
struct YearOfUseStore {
    bool stored = false;
    std::string failure;
    int titles = 0;
    int pages = 0;
    int opened = 0;
    int episodes = 0;
    int links = 0;
    int seen = 0;
    int pictures = 0;
    std::uint64_t pictureBytes = 0;
};

// The word of each series list, in the order they are filled.
inline constexpr const char* kYearOfUseLists[] = {"Pending", "Following", "Favorites", "Seen"};

// The address of a title's poster: `pictureBase` + "/poster/<id>.jpg".
std::string yearOfUsePoster(const std::string& pictureBase, const std::string& id);

// Fills `database` (an empty catalogue database) and the picture cache in `pictureFolder` (the folder the image loader uses) with a
// year of use. Titles are "y-<n>"; a list's titles are the opened series, 500 per list.
YearOfUseStore buildYearOfUseStore(db::Database& database, const std::filesystem::path& pictureFolder,
                                   const YearOfUseSize& size = {},
                                   const std::string& pictureBase = "http://127.0.0.1:9/img");

}  // namespace benchsupport
