// The Fanart artwork service: an English logo for every title (films by their IMDb id,
// series by their TheTVDB id), drawn on first request and served under "/logos/".
#include "DemoWorld.h"
#include "FakeFanart.h"
#include "ImageAnswers.h"

namespace demo {

void serveArtwork(DemoWorld& world, testkit::FakeFanart& fanart) {
    fanart.server.setRecording(false);
    for (const auto& title : world.catalogue().titles()) {
        const nlohmann::json logos = nlohmann::json::array(
            {{{"id", title.id}, {"url", fanart.url() + "/logos/" + title.id + ".png"}, {"lang", "en"}, {"likes", "1"}}});
        if (title.isSerie) {
            fanart.setShow(title.thetvdb, {{"name", title.title}, {"hdtvlogo", logos}});
        } else {
            fanart.setMovie(title.imdb, {{"name", title.title}, {"hdmovielogo", logos}});
            fanart.setMovie(title.tmdb, {{"name", title.title}, {"hdmovielogo", logos}});
        }
    }
    Artwork& artwork = world.artwork();
    fanart.server.route("GET", "/logos/[^/]+", [&artwork](const httplib::Request& req, httplib::Response& res) {
        answerPng(res, artwork.logo(fileStem(req.path)));
    });
}

}  // namespace demo
