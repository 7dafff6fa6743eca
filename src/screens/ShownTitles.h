#pragma once

#include "model/Media.h"

#include <memory>
#include <string>
#include <vector>

// What a title cell shows of each title (id, title, year, poster, rating), as of now: kept when
// a grid is drawn, so that a later list tells whether the grid would show anything else.
inline std::vector<std::string> shownTitleTexts(const std::vector<std::shared_ptr<Media>>& titles) {
    std::vector<std::string> texts;
    texts.reserve(titles.size());
    for (const auto& title : titles) {
        if (!title) {
            texts.emplace_back();
            continue;
        }
        std::string text = title->id();
        for (const std::string& field : {title->title(), title->year(), title->poster(), title->rating()}) {
            text += '\n';
            text += field;
        }
        texts.push_back(std::move(text));
    }
    return texts;
}
