/*
 * Wires the episodes screens into storyboard "Main": the seen-state images first, then the
 * factories of the two scenes, then the segues that reach them.
 */
#include "screens/EpisodesScenes.h"

#include "platform/ui/controllers/Storyboard.h"
#include "screens/ChapterView.h"
#include "screens/SeasonsTableButton.h"
#include "screens/SeenImages.h"
#include "screens/TemporadasYcapitulos.h"

void registerEpisodesScenes() {
    registerSeenImages();
    ui::Storyboard& board = ui::Storyboard::named("Main");
    board.registerScene("ChapterView", [] { return std::make_unique<ChapterView>(); });
    board.registerScene("TemporadasYcapitulos", [] { return std::make_unique<TemporadasYcapitulos>(); });
    // Both details-screen segues open the same episodes scene as a show; only their names differ.
    for (const char* segue : {"toTemporadasYCapitulos", "currentSeasonEpisode"})
        board.registerSegue("DetailsViewController", segue, "ChapterView", ui::SegueKind::show);
    // The episodes screen's "Temporadas" button leads on to the seasons table of the series.
    board.registerSegue("ChapterView", seasonsTableSegue, "TemporadasYcapitulos", ui::SegueKind::show);
}
