/*
 * Drives two collection views, told apart by tag, from one data source and delegate: the strip
 * lists the details' seasons and the grid lists the episodes of `selectedSeason_`. `season` and
 * `episode` read through live results cached per owner id, so cells do not query the database
 * afresh. `setSelectedSeason` updates the label on the main queue and the strip's selection;
 * `selectSeason` also reloads the grid and scrolls it to the top. Store notifications reach
 * `titleStored`, which drops the cached marks state and reselects the shown season by id. Free
 * functions size the grid's cells, parse a recorded position and choose the opening season.
 */
#include "screens/ChapterView.h"

#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Storyboard.h"
#include "playback/Enlaces.h"
#include "platform/ui/core/Theme.h"
#include "screens/AudioLanguageSheet.h"
#include "screens/ChapterCell.h"
#include "screens/SeasonCell.h"
#include "screens/SeasonsTableButton.h"
#include "screens/TemporadasYcapitulos.h"
#include "site/KnownMarks.h"
#include "site/SeasonsPage.h"
#include "site/StoreChanges.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The strip and the label take these fixed heights at the top; the grid fills what remains below
// them.
constexpr double kStripHeight = 190;
constexpr double kLabelHeight = 34;
// Also returned by `sizeForItemAt` for every strip item.
const ui::Size kSeasonCellSize(100, 170);
constexpr double kChapterCellHeight = 150;
// The episode grid's margins and the gap between its columns; a column is at least as wide
// as the phone's one (its width less the margins).
constexpr double kGridMargin = 10;
// Serves as the grid layout's item size until `sizeForItemAt` gives the real width.
constexpr double kChapterCellMinWidth = 355;

}  // namespace

// Example: width 1024 gives room 1004, two columns and a cell width of floor(994 / 2) = 497. Width
// 375 gives one column 355 wide; width 0 gives one column 0 wide.
double chapterCellWidth(double gridWidth) {
    const double room = std::max(0.0, gridWidth - 2 * kGridMargin);
    // n columns need n·355 + (n−1)·10 ≤ room, that is n ≤ (room + 10) / 365. At least one column
    // is always kept.
    const int columns = std::max(1, static_cast<int>((room + kGridMargin) / (kChapterCellMinWidth + kGridMargin)));
    // Rounded down, so that rounding never pushes the last column to the next row.
    return std::floor((room - (columns - 1) * kGridMargin) / columns);
}

std::pair<std::int64_t, std::int64_t> seasonEpisodeNumbers(const std::optional<std::string>& position) {
    // A missing position gives (0, 0), which later looks for season 0.
    if (!position) return {0, 0};
    return site::seasonEpisodeNumbers(*position);
}

// Examples: [0,1,2] while watching 2 gives 2; watching 5 falls back to season 1 at index 1.
// [0,3,4] gives 1 and [0] gives 0.
int openingSeasonIndex(const std::vector<std::int64_t>& seasonNumbers, std::optional<std::int64_t> watching) {
    auto index = [&](std::int64_t number) -> std::optional<int> {
        auto found = std::find(seasonNumbers.begin(), seasonNumbers.end(), number);
        if (found == seasonNumbers.end()) return std::nullopt;
        return static_cast<int>(found - seasonNumbers.begin());
    };
    if (watching) {
        if (auto found = index(*watching)) return *found;
    }
    if (auto first = index(1)) return *first;
    // No season 1: the first listed season that is not the extras, else the extras.
    for (std::size_t i = 0; i < seasonNumbers.size(); ++i) {
        if (seasonNumbers[i] != 0) return static_cast<int>(i);
    }
    return 0;
}

ChapterView::ChapterView() = default;
ChapterView::~ChapterView() = default;

void ChapterView::loadView() {
    // The root starts at the main screen's bounds; `viewDidLayoutSubviews` places the children
    // inside whatever bounds it is given.
    auto root = std::make_unique<ui::View>(ui::mainScreenBounds());
    root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));

    ui::FlowLayout strip;
    strip.itemSize = kSeasonCellSize;
    strip.scrollDirection = ui::ScrollDirection::horizontal;
    strip.sectionInset = ui::EdgeInsets(10, 10, 10, 10);
    seasonCollectionView = root->addSubview(std::make_unique<ui::CollectionView>(ui::Rect(), strip));
    // This tag is how every data source and delegate call tells the strip from the grid.
    seasonCollectionView->setTag(kSeasonStripTag);
    seasonCollectionView->setAccessibilityLabel("Temporadas");
    seasonCollectionView->setBackgroundColor(ui::theme::color(ui::theme::clear));
    seasonCollectionView->registerClass<SeasonCell>(SeasonCell::reuseIdentifier);

    chaptersLabel = root->addSubview(std::make_unique<ui::Label>());
    chaptersLabel->setFont(ui::theme::font(ui::theme::sectionHeader));
    chaptersLabel->setTextColor(ui::theme::color(ui::theme::primaryText));

    ui::FlowLayout grid;
    grid.itemSize = ui::Size(kChapterCellMinWidth, kChapterCellHeight);
    // No top inset, since the label sits directly above the grid.
    grid.sectionInset = ui::EdgeInsets(0, kGridMargin, kGridMargin, kGridMargin);
    grid.minimumInteritemSpacing = kGridMargin;
    chapterCollectionView = root->addSubview(std::make_unique<ui::CollectionView>(ui::Rect(), grid));
    chapterCollectionView->setBackgroundColor(ui::theme::color(ui::theme::clear));
    // The season's title names the episodes' list: a heading a screen reader jumps to, said
    // once, with the list.
    chapterCollectionView->setHeading(chaptersLabel);
    chapterCollectionView->registerClass<ChapterCell>(ChapterCell::reuseIdentifier);

    for (ui::CollectionView* collection : {seasonCollectionView.data(), chapterCollectionView.data()}) {
        collection->setDataSource(this);
        collection->setDelegate(this);
    }
    // Laid out once, at the size the screen is given (a navigation stack sets it at once), or
    // else on the next turn of the main queue: a layout at the device's size now would build
    // and fill the visible cells twice.
    ui::View& shown = *root;
    setView(std::move(root));
    shown.setNeedsLayout();
}

void ChapterView::viewDidLayoutSubviews() {
    // Before `loadView` there is nothing to lay out.
    if (!seasonCollectionView) return;
    const ui::Rect bounds = view()->bounds();
    // The strip's old width is read before its new frame is set, so a change in width can be
    // detected.
    const double stripWidth = seasonCollectionView->frame().width();
    seasonCollectionView->setFrame(ui::Rect(0, 0, bounds.width(), kStripHeight));
    if (bounds.width() != stripWidth) keepShownSeasonInView();
    chaptersLabel->setFrame(ui::Rect(10, kStripHeight, std::max(0.0, bounds.width() - 20), kLabelHeight));
    const double top = kStripHeight + kLabelHeight;
    chapterCollectionView->setFrame(ui::Rect(0, top, bounds.width(), std::max(0.0, bounds.height() - top)));
}

void ChapterView::keepShownSeasonInView() {
    // A narrower window (after a wide one that showed every season) must not leave the season
    // whose episodes show scrolled out of the strip.
    ui::CollectionView& strip = *seasonCollectionView;
    const auto shown = strip.frameForItem({0, selectedSeason_});
    if (!shown) return;
    const double left = strip.contentOffset().x();
    if (shown->left() < left || shown->right() > left + strip.frame().width())
        strip.scrollToItem({0, selectedSeason_}, ui::ScrollPosition::centeredHorizontally, false);
}

// The base class's load step (its Cast button) is left out on this screen.
void ChapterView::viewDidLoad() {
    // Runs after `loadView`, so the strip exists and the opening season is selected in it as well.
    setSelectedSeason(openingSeason());
    appendSeasonsTableButton(*this);
    QPointer<ChapterView> self(this);
    // The key lambda yields an empty id once the screen or its media is gone, and the callback is
    // guarded the same way.
    follower_.follow(
        site::kTitleStoredNotification, [self] { return self && self->finalMedia ? self->finalMedia->id() : std::string(); },
        [self] {
            if (self) self->titleStored();
        });
}

void ChapterView::titleStored() {
    // Cleared so the next episode cell reads the marks state again.
    marksKnown_.reset();
    // The season shown stays shown wherever it now stands among the seasons.
    int index = shownSeasonId_.empty() ? openingSeason() : 0;
    if (auto d = details(); d && !shownSeasonId_.empty()) {
        const auto seasons = d->temporadas().toVector();
        for (std::size_t i = 0; i < seasons.size(); ++i) {
            if (seasons[i]->id() == shownSeasonId_) index = static_cast<int>(i);
        }
    }
    // The strip is reloaded before the selection so that `selectItem` applies to the new items;
    // the grid is reloaded after it, for the new index.
    if (seasonCollectionView) seasonCollectionView->reloadData();
    setSelectedSeason(index);
    if (chapterCollectionView) chapterCollectionView->reloadData();
}

void ChapterView::viewDidAppear(bool animated) {
    MediaManager::viewDidAppear(animated);
    resumeCurrentSeasonEpisode();
}

void ChapterView::prepare(ui::StoryboardSegue& segue, const std::any& sender) {
    MediaManager::prepare(segue, sender);
    if (segue.identifier() == seasonsTableSegue) {
        // The seasons table gets the same media, and the links branch below is not reached.
        if (auto* table = segue.destinationAs<TemporadasYcapitulos>()) table->finalMedia = finalMedia;
        return;
    }
    if (segue.identifier() != "toEnlaces") return;
    if (auto* destination = segue.destinationAs<Enlaces>()) destination->finalMedia = finalMedia;
}

std::shared_ptr<MediaDetails> ChapterView::details() const {
    return finalMedia ? finalMedia->mediaDetails() : nullptr;
}

int ChapterView::openingSeason() const {
    auto d = details();
    // Without details or media the first index is used.
    if (!d || !finalMedia) return 0;
    std::vector<std::int64_t> numbers;
    for (const auto& listed : d->temporadas()) numbers.push_back(listed->numero());
    std::optional<std::int64_t> watching;
    // Only the season number of the recorded position counts here; the episode number is ignored.
    if (auto position = site::currentSeasonEpisode(finalMedia->id())) watching = seasonEpisodeNumbers(position).first;
    return openingSeasonIndex(numbers, watching);
}

std::shared_ptr<Temporada> ChapterView::season(int index) const {
    auto d = details();
    if (!d || index < 0) return nullptr;
    // Standalone details have no stored list to follow: read as they are.
    if (!d->isManaged()) return d->temporadas().at(static_cast<std::size_t>(index));
    // Rebuilt when nothing is cached or the details' id changed; a live result already reflects
    // seasons stored later.
    if (!seasons_ || seasonsOf_ != d->id()) {
        seasons_ = d->temporadas().results();
        seasonsOf_ = d->id();
    }
    return seasons_->at(static_cast<std::size_t>(index));
}

std::shared_ptr<Capitulo> ChapterView::episode(int index) const {
    auto shown = season(selectedSeason_);
    if (!shown || index < 0) return nullptr;
    if (!shown->isManaged()) return shown->capitulos().at(static_cast<std::size_t>(index));
    // Keyed by the season's id, so choosing another season rebuilds the episode results.
    if (!episodes_ || episodesOf_ != shown->id()) {
        episodes_ = shown->capitulos().results();
        episodesOf_ = shown->id();
    }
    return episodes_->at(static_cast<std::size_t>(index));
}

void ChapterView::setSelectedSeason(int index) {
    // Stored before the queued block runs, which reads `selectedSeason_` then, so quick changes
    // show the label of the last one.
    selectedSeason_ = index;
    auto selected = season(index);
    // An index without a season leaves the id empty, so `titleStored` falls back to the opening
    // season.
    shownSeasonId_ = selected ? selected->id() : std::string();
    QPointer<ChapterView> weak(this);
    dispatch::main().async([weak] {
        if (!weak || !weak->chaptersLabel) return;
        auto shown = weak->season(weak->selectedSeason_);
        weak->chaptersLabel->setText(shown ? "Cap\u00edtulos Temporada " + std::to_string(shown->numero()) : std::string());
    });
    // The strip marks the season the grid shows.
    if (!seasonCollectionView) return;
    // Every other selected item is deselected; the index itself is selected only where a season
    // stands.
    for (ui::IndexPath old : seasonCollectionView->indexPathsForSelectedItems())
        if (old.item != index) seasonCollectionView->deselectItem(old);
    if (season(index)) seasonCollectionView->selectItem({0, index});
}

int ChapterView::numberOfItemsInSection(ui::CollectionView& collectionView, int) {
    auto d = details();
    if (!d) return 0;
    // Without details both collections are empty.
    if (collectionView.tag() == kSeasonStripTag) return static_cast<int>(d->temporadas().count());
    auto shown = season(selectedSeason_);
    return shown ? static_cast<int>(shown->capitulos().count()) : 0;
}

ui::CollectionViewCell* ChapterView::cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    const bool strip = collectionView.tag() == kSeasonStripTag;
    ui::CollectionViewCell* dequeued = collectionView.dequeueReusableCell(
        strip ? SeasonCell::reuseIdentifier : ChapterCell::reuseIdentifier, indexPath);
    if (strip) {
        auto* cell = dynamic_cast<SeasonCell*>(dequeued);
        // A cell of an unexpected class is returned unconfigured.
        if (!cell) return dequeued;
        cell->configure(season(indexPath.item));
        return cell;
    }
    auto* cell = dynamic_cast<ChapterCell*>(dequeued);
    if (!cell) return dequeued;
    // Set before `configure`, as the cell's play and download buttons go through this screen.
    cell->containerController = this;
    // Read at the first episode cell after a reset and reused for every later cell, including
    // other seasons, until `titleStored` clears it.
    if (!marksKnown_) marksKnown_ = site::seenMarksKnown(finalMedia);
    cell->configure(episode(indexPath.item), *marksKnown_);
    return cell;
}

std::optional<ui::Size> ChapterView::sizeForItemAt(ui::CollectionView& collectionView, const ui::FlowLayout&,
                                                   ui::IndexPath) {
    if (collectionView.tag() == kSeasonStripTag) return kSeasonCellSize;
    // Sized from the grid's own bounds, so the column count follows the window's width.
    return ui::Size(chapterCellWidth(collectionView.bounds().width()), kChapterCellHeight);
}

void ChapterView::didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) {
    if (collectionView.tag() == kSeasonStripTag) {
        selectSeason(indexPath.item);
        return;
    }
    auto chosen = episode(indexPath.item);
    if (!chosen) return;
    actualChapter = chosen;
    // A tap on an episode does the same as the cell's play button.
    showAudioLanguageSheet(*this, OneClickAction::play);
}

void ChapterView::selectSeason(int index) {
    setSelectedSeason(index);
    if (chapterCollectionView) {
        chapterCollectionView->reloadData();
        // Scrolled to the top without animation, since the new season's list starts at its first
        // episode.
        chapterCollectionView->setContentOffset(ui::Point(0, 0), false);
    }
}

void ChapterView::resumeCurrentSeasonEpisode() {
    // The flag is checked and cleared before anything else, so later appearances never resume
    // again, even when this one finds nothing.
    if (!comesFromCurrentSeason) return;
    comesFromCurrentSeason = false;  // once per opening
    if (!finalMedia) return;
    const auto [seasonNumber, episodeNumber] = seasonEpisodeNumbers(site::currentSeasonEpisode(finalMedia->id()));
    auto d = details();
    if (!d) return;

    auto seasons = d->temporadas();
    // Several seasons may share the number; all are logged and the first is used.
    auto matches = seasons.filter("numero = %@", seasonNumber);
    std::string names;
    for (const auto& match : matches) names += (names.empty() ? "" : ", ") + match->nombre();
    console::debug("seasons: " + names);
    auto found = matches.first();
    if (!found) return;

    // The strip, the label and the grid go to the recorded season with the sheet.
    for (std::size_t i = 0; i < seasons.count(); ++i) {
        if (seasons.at(i)->id() != found->id()) continue;
        selectSeason(static_cast<int>(i));
        if (seasonCollectionView)
            seasonCollectionView->scrollToItem({0, static_cast<int>(i)}, ui::ScrollPosition::centeredHorizontally, false);
        break;
    }

    // When that episode number is missing, the season stays shown and no sheet opens.
    auto episode = found->capitulos().filter("capitulo = %@", episodeNumber).first();
    if (!episode) return;
    actualChapter = episode;
    showAudioLanguageSheet(*this, OneClickAction::play);
}
