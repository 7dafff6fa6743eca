#pragma once

#include "Catalogue.h"

#include <map>
#include <mutex>
#include <string>

// The demo world's pictures, drawn with QPainter on first request and kept: a poster for every
// title, the season images, episode stills, title logos, covers and portraits. PNG bytes.
namespace demo {

class Artwork {
public:
    // Needs a QGuiApplication (fonts) for its drawing.
    explicit Artwork(const Catalogue& catalogue);

    // The poster of a title id; empty when unknown.
    std::string poster(const std::string& id);
    // Drawn on first request and kept. Empty for an unknown title or person.
    std::string seasonImage(const std::string& titleId, int season);
    std::string episodeStill(const std::string& episodeId);
    std::string logo(const std::string& titleId);
    // A wide still of the title, the cover of its details.
    std::string cover(const std::string& titleId);
    std::string portrait(const std::string& personSlug);
    // The captcha image, showing its answer.
    static std::string captcha(const std::string& answer);

private:
    std::string cached(const std::string& key, const std::function<std::string()>& draw);

    const Catalogue& catalogue_;
    std::mutex mutex_;
    std::map<std::string, std::string> drawn_;
};

}  // namespace demo
