#pragma once

#include "model/Media.h"

#include <memory>
#include <string>
#include <vector>

// What a title cell shows of a title (id, title, year, poster, rating), read once: a grid keeps
// it for each title it shows, draws its cells from it without reading the store, and compares
// it with a later list to tell whether the grid would show anything else. An empty id: no title.
struct ShownTitle {
    std::string id;
    std::string title;
    std::string year;
    std::string poster;
    std::string rating;

    bool operator==(const ShownTitle&) const = default;
};

inline ShownTitle shownTitle(const Media& title) {
    return {title.id(), title.title(), title.year(), title.poster(), title.rating()};
}

// The same of each title, as of now.
inline std::vector<ShownTitle> shownTitleTexts(const std::vector<std::shared_ptr<Media>>& titles) {
    std::vector<ShownTitle> texts;
    texts.reserve(titles.size());
    for (const auto& title : titles) texts.push_back(title ? shownTitle(*title) : ShownTitle{});
    return texts;
}
