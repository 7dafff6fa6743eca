#pragma once

#include "platform/foundation/StartupTiming.h"

#include <memory>

class MediaCollectionViewCell;

// The start-up milestone of a screen of titles (the lists, the catalogue): posted once, when
// the first cell given a title is painted, so that frame is the first with the titles.
class TitlesDrawn {
public:
    explicit TitlesDrawn(startup::Milestone milestone) : milestone_(milestone) {}
    // A cell was just given a title: until one is painted, it is watched.
    void cellConfigured(MediaCollectionViewCell& cell);

private:
    startup::Milestone milestone_;
    // Shared with the waiting paint watches, which may outlive the screen.
    std::shared_ptr<bool> drawn_ = std::make_shared<bool>(false);
};
