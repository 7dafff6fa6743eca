// TheTVDB for the demo series: a season image per season and every episode's name, synopsis
// and still; the pictures are served under the fake's "/banners/".
#include "DemoWorld.h"
#include "FakeTheTVDB.h"
#include "ImageAnswers.h"

namespace demo {

// The routes registered below hold a reference to the world's artwork, so the world must outlive
// the fake's server.
void serveTheTVDB(DemoWorld& world, testkit::FakeTheTVDB& thetvdb) {
    thetvdb.server.setRecording(false);
    constexpr std::size_t kEpisodesPerPage = 100;
    for (const auto& title : world.catalogue().titles()) {
        if (!title.isSerie) continue;
        auto images = nlohmann::json::array();
        // The pages start as one empty array, so a series with no episodes still gets one empty
        // page. Episodes from every season fill the pages in a single run: 250 episodes give pages
        // of 100, 100 and 50.
        std::vector<nlohmann::json> pages(1, nlohmann::json::array());
        for (const auto& season : title.seasons) {
            // The file name "<title id>-<season>.png" is the pattern that the season route below
            // splits apart again.
            images.push_back({{"subKey", std::to_string(season.number)},
                              {"fileName", "seasons/" + title.id + "-" + std::to_string(season.number) + ".png"}});
            for (const auto& episode : season.episodes) {
                // A new page opens only when the last page already holds kEpisodesPerPage entries,
                // so no page ever goes over 100.
                if (pages.back().size() == kEpisodesPerPage) pages.push_back(nlohmann::json::array());
                pages.back().push_back({{"airedSeason", episode.season},
                                        {"airedEpisodeNumber", episode.number},
                                        {"episodeName", episode.name},
                                        {"overview", episode.synopsis},
                                        {"filename", "episodes/" + episode.id + ".png"}});
            }
        }
        thetvdb.setSeasonImages(title.thetvdb, images);
        thetvdb.setEpisodePages(title.thetvdb, pages);
    }

    Artwork& artwork = world.artwork();
    thetvdb.server.route("GET", "/banners/seasons/[^/]+", [&artwork](const httplib::Request& req, httplib::Response& res) {
        // "<title id>-<season>.png"
        const std::string name = fileStem(req.path);
        // The split is at the last dash, so title ids that contain dashes still parse: "a-b-3"
        // gives id "a-b" and season 3. A name with no dash gets an empty image name.
        const auto dash = name.rfind('-');
        answerPng(res, dash == std::string::npos
                           ? std::string()
                           : artwork.seasonImage(name.substr(0, dash), std::atoi(name.c_str() + dash + 1)));
    });
    thetvdb.server.route("GET", "/banners/episodes/[^/]+", [&artwork](const httplib::Request& req, httplib::Response& res) {
        // The file stem is the episode id, taken from the "episodes/<id>.png" file names set
        // above.
        answerPng(res, artwork.episodeStill(fileStem(req.path)));
    });
}

}  // namespace demo
