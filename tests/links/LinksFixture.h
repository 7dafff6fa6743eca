#pragma once

// The links screen on a test storyboard, over the media-screen fixture (fake site, media API,
// descriptor service and video host, recording play hand-off).

#include "../resolution/MediaScreenFixture.h"

#include "platform/ui/lists/TableView.h"
#include "playback/Enlaces.h"
#include "playback/EnlacesCell.h"

#include <filesystem>
#include <fstream>

class LinksScreenTest : public MediaScreenTest {
protected:
    static ui::Storyboard& board() { return ui::Storyboard::named("LinksTests"); }

    void SetUp() override {
        MediaScreenTest::SetUp();
        auto& board = LinksScreenTest::board();
        if (!board.hasScene("links")) {
            board.registerScene("links", [] { return std::make_unique<Enlaces>(); });
            board.registerScene("other", [] { return std::make_unique<ui::ViewController>(); });
            board.registerSegue("links", "Descargas", "other",
                                [](ui::ViewController&, std::unique_ptr<ui::ViewController>) { segues().push_back("Descargas"); });
        }
        links = board.instantiate<Enlaces>("links");
        ASSERT_TRUE(links);
    }

    void TearDown() override {
        links.reset();
        MediaScreenTest::TearDown();
    }

    // Loads the screen's view at phone size and lays the table out.
    ui::TableView& table() {
        links->view()->setFrame(ui::Rect(0, 0, 375, 667));
        links->table->layoutSubviews();
        return *links->table;
    }

    EnlacesCell* row(int index) { return dynamic_cast<EnlacesCell*>(table().cellForRow(ui::IndexPath{0, index})); }

    int linkOverlayParts() const {
        int parts = 0;
        for (ui::View* child : links->view()->subviews()) {
            if (child->tag() == kLoadingOverlayTag) ++parts;
        }
        return parts;
    }

    // The alert of a request of the links screen that failed on the way, or null.
    ui::AlertController* linksFailureAlert() const {
        return links ? dynamic_cast<ui::AlertController*>(links->presentedViewController()) : nullptr;
    }
    // Waits until the links screen's request has ended: as waitForEnd, or its failure alert.
    bool waitForLinksEnd() {
        return testkit::waitUntil([&] {
            return !handOff->played.empty() || !segues().empty() || !ui::AlertView::visibleAlerts().empty() ||
                   linksFailureAlert();
        }, 20s);
    }

    std::unique_ptr<Enlaces> links;
};
