#pragma once

#include "model/Capitulo.h"
#include "model/Temporada.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/ui/lists/CollectionView.h"
#include "playback/MediaManager.h"
#include "site/StoreFollower.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class MediaDetails;
class Temporada;
namespace ui {
class Label;
}

// The seasons and episodes of one series: a strip of seasons on top, a label naming the
// selected one and the grid of its episodes. A tapped episode (or a cell's play or download
// button) gets the "Audio" sheet. Opened from the continue-watching button, the screen goes
// to the recorded season and offers the sheet for the recorded episode, once.
class ChapterView : public MediaManager,
                    public ui::CollectionViewDataSource,
                    public ui::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr int kSeasonStripTag = 1;

    ChapterView();
    ~ChapterView() override;

    QPointer<ui::CollectionView> seasonCollectionView;
    QPointer<ui::CollectionView> chapterCollectionView;
    QPointer<ui::Label> chaptersLabel;
    // Set by the opener when the screen must resume at the recorded episode; cleared at the
    // first appearance.
    bool comesFromCurrentSeason = false;

    // The index of the selected season in the title's seasons.
    int selectedSeason() const { return selectedSeason_; }
    // Stores the index; the label follows from the main queue.
    void setSelectedSeason(int index);

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void prepare(ui::StoryboardSegue& segue, const std::any& sender) override;

    // --- Collections (told apart by tag: 1 is the season strip) ---
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView& collectionView, const ui::FlowLayout& layout,
                                          ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

    // Goes to the season and episode recorded for this title ("2x5"): selects the season in
    // the strip and offers the sheet for the episode when both are there.
    void resumeCurrentSeasonEpisode();
    // The title's seasons, episodes or marks were stored while the screen is open: the strip,
    // the label and the grid show them in place, on the same season (by id) when it is still
    // there.
    void titleStored();

private:
    std::shared_ptr<MediaDetails> details() const;
    // The season the screen opens on (openingSeasonIndex of the stored seasons).
    int openingSeason() const;
    std::shared_ptr<Temporada> season(int index) const;
    // The episode at `index` of the season chosen.
    std::shared_ptr<Capitulo> episode(int index) const;
    void selectSeason(int index);
    // After the strip's width changed: scrolls the season on show back into view when it left it.
    void keepShownSeasonInView();

    int selectedSeason_ = 0;
    // The id of the season selected, so that it stays selected when seasons are added.
    std::string shownSeasonId_;
    StoreFollower follower_;
    // Whether the series' stored seen marks are the account's (site/KnownMarks.h), read once
    // per load of its episodes.
    std::optional<bool> marksKnown_;
    // The stored details' seasons and the chosen season's episodes, each as one live result
    // kept while it is the same stored list (by its owner's id): a list asked afresh for each
    // cell read every season, or every episode, from the database again for each cell.
    mutable std::optional<db::Results<Temporada>> seasons_;
    mutable std::string seasonsOf_;
    mutable std::optional<db::Results<Capitulo>> episodes_;
    mutable std::string episodesOf_;
};

// The width of an episode cell in a grid `gridWidth` wide: the grid's width less its margins,
// shared by as many columns as fit at least the phone's cell width (355 points) each.
double chapterCellWidth(double gridWidth);

// "2x5" -> (2, 5): split at "x" with empty pieces dropped, each piece a decimal integer or 0;
// a missing position or a missing piece gives 0.
std::pair<std::int64_t, std::int64_t> seasonEpisodeNumbers(const std::optional<std::string>& position);

// Where in the listed seasons (their numbers, in list order) a series opens: on the season
// being watched (`watching`, the season of the position recorded for the title), else on
// season 1, else on the first listed; never on the extras (season 0) while another is listed.
int openingSeasonIndex(const std::vector<std::int64_t>& seasonNumbers, std::optional<std::int64_t> watching);
