/*
 * Shows the seasons and episodes of finalMedia's details in a table, with one section per season
 * under a tappable header and one row per episode drawn by CapitulosCell. Stored details are read
 * through cached database results, which are read again when the details id changes; standalone
 * details are read directly. A stored-title notification for the shown title clears the cached
 * seen marks and reloads the table. Picking an episode keeps it as actualChapter and opens the
 * audio language sheet to play it, and the "toEnlaces" segue hands the title on.
 */
#include "screens/TemporadasYcapitulos.h"

#include "model/Capitulo.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/Temporada.h"
#include "platform/foundation/Log.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/view/GestureRecognizer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "playback/Enlaces.h"
#include "platform/ui/core/SystemColors.h"
#include "platform/ui/core/Theme.h"
#include "screens/AudioLanguageSheet.h"
#include "screens/CapitulosCell.h"
#include "site/KnownMarks.h"
#include "site/StoreChanges.h"
#include "support/HexColor.h"
#include "support/LoadingOverlay.h"

#include <algorithm>

TemporadasYcapitulos::TemporadasYcapitulos() = default;
TemporadasYcapitulos::~TemporadasYcapitulos() = default;

void TemporadasYcapitulos::loadView() {
    // The controller keeps a plain pointer to the table that setView takes. Row and header heights
    // are fixed and match the delegate answers below.
    auto table = std::make_unique<ui::TableView>(ui::mainScreenBounds());
    table->setBackgroundColor(colorFromHexString("343535"));
    table->setRowHeight(kRowHeight);
    table->setSectionHeaderHeight(kHeaderHeight);
    table->registerClass<CapitulosCell>(CapitulosCell::reuseIdentifier);
    table->setDataSource(this);
    table->setDelegate(this);
    tableView = table.get();
    setView(std::move(table));
}

void TemporadasYcapitulos::viewDidLoad() {
    if (auto* navigation = navigationController()) {
        ui::NavigationBar& bar = navigation->navigationBar();
        bar.setBackgroundImageNone();
        bar.setShadowImageNone();
        bar.setTranslucent(false);
        bar.setBackgroundColor(colorFromHexString("#1F2124"));
    }
    MediaManager::viewDidLoad();
    QPointer<TemporadasYcapitulos> self(this);
    // The key function returns the current title's id, or an empty text once the screen is gone or
    // has no title. The QPointer keeps both closures from touching a destroyed controller.
    follower_.follow(
        site::kTitleStoredNotification, [self] { return self && self->finalMedia ? self->finalMedia->id() : std::string(); },
        [self] {
            if (!self) return;
            // Clearing the marks makes the next cellForRowAt read them afresh for the stored
            // title.
            self->marksKnown_.reset();
            if (self->tableView) self->tableView->reloadData();
        });
}

void TemporadasYcapitulos::prepare(ui::StoryboardSegue& segue, const std::any& sender) {
    MediaManager::prepare(segue, sender);
    // The base class prepares every segue first; only "toEnlaces" also gets the title.
    if (segue.identifier() != "toEnlaces") return;
    if (auto* destination = segue.destinationAs<Enlaces>()) destination->finalMedia = finalMedia;
}

std::shared_ptr<MediaDetails> TemporadasYcapitulos::details() const {
    return finalMedia ? finalMedia->mediaDetails() : nullptr;
}

std::shared_ptr<Temporada> TemporadasYcapitulos::season(int section) const {
    auto d = details();
    // No details, or a negative section, gives no season, which the callers turn into zero rows,
    // an empty header or no episode.
    if (!d || section < 0) return nullptr;
    // Standalone details have no stored list to follow: read as they are.
    if (!d->isManaged()) return d->temporadas().at(static_cast<std::size_t>(section));
    // After details with id A have been shown, asking for details B reads the season list again
    // and empties the episodes cache, whose entries belong to A's seasons.
    if (!seasons_ || seasonsOf_ != d->id()) {
        seasons_ = d->temporadas().results();
        seasonsOf_ = d->id();
        episodes_.clear();
    }
    return seasons_->at(static_cast<std::size_t>(section));
}

// The stored episodes of a stored season, each season's read once per stored list.
const db::Results<Capitulo>& TemporadasYcapitulos::storedEpisodes(const Temporada& season) const {
    auto found = episodes_.find(season.id());
    // The first ask for a season stores its episode results under its id, and later asks reuse
    // them until season() clears the cache.
    if (found == episodes_.end()) found = episodes_.emplace(season.id(), season.capitulos().results()).first;
    return found->second;
}

int TemporadasYcapitulos::episodeCount(int section) const {
    auto s = season(section);
    if (!s) return 0;
    // Counted by the database: the rows of a season are read only when one of them shows.
    return static_cast<int>(s->capitulos().count());
}

std::shared_ptr<Capitulo> TemporadasYcapitulos::episode(ui::IndexPath indexPath) const {
    auto s = season(indexPath.section);
    if (!s || indexPath.row() < 0) return nullptr;
    const auto row = static_cast<std::size_t>(indexPath.row());
    // A stored season's rows come through the cached results, while a standalone season's list is
    // read directly.
    return s->isManaged() ? storedEpisodes(*s).at(row) : s->capitulos().at(row);
}

int TemporadasYcapitulos::numberOfSections(ui::TableView&) {
    auto d = details();
    return d ? static_cast<int>(d->temporadas().count()) : 0;
}

int TemporadasYcapitulos::numberOfRowsInSection(ui::TableView&, int section) {
    return episodeCount(section);
}

std::optional<std::string> TemporadasYcapitulos::titleForHeaderInSection(ui::TableView&, int section) {
    auto s = season(section);
    return s ? s->nombre() : std::string();
}

std::unique_ptr<ui::View> TemporadasYcapitulos::viewForHeaderInSection(ui::TableView& table, int section) {
    const double width = table.bounds().width();
    auto header = std::make_unique<ui::View>(ui::Rect(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(ui::systemColor::gray());
    // The label starts 5 points in, and its width is clamped at zero, so a table 3 wide gives 0
    // rather than -2.
    auto label = std::make_unique<ui::Label>(ui::Rect(5, 3, std::max(0.0, width - 5), 27));
    label->setFont(ui::theme::font(ui::theme::sectionHeader));
    label->setTextColor(ui::theme::color(ui::theme::primaryText));
    auto s = season(section);
    label->setText(s ? s->nombre() : std::string());
    header->addSubview(std::move(label));
    // sectionTapped reads the section number back from this tag on the tapped view.
    header->setTag(section);
    QPointer<TemporadasYcapitulos> weak(this);
    header->addGestureRecognizer(std::make_unique<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        if (weak) weak->sectionTapped(recognizer);
    }));
    return header;
}

std::optional<double> TemporadasYcapitulos::heightForHeaderInSection(ui::TableView&, int) { return kHeaderHeight; }

std::optional<double> TemporadasYcapitulos::heightForRowAt(ui::TableView&, ui::IndexPath) { return kRowHeight; }

ui::TableViewCell* TemporadasYcapitulos::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    ui::TableViewCell* dequeued = table.dequeueReusableCell(CapitulosCell::reuseIdentifier, indexPath);
    auto* cell = dynamic_cast<CapitulosCell*>(dequeued);
    // A dequeued cell of another class goes back unconfigured.
    if (!cell) return dequeued;
    // What a previous row left over the content (a loading overlay) goes.
    for (ui::View* subview : cell->contentView()->subviews()) {
        if (subview->tag() == kLoadingOverlayTag) subview->removeFromSuperview();
    }
    // The seen marks are read once and shared by every row until a stored-title notification
    // clears them.
    if (!marksKnown_) marksKnown_ = site::seenMarksKnown(finalMedia);
    cell->configure(episode(indexPath), *marksKnown_);
    cell->setBackgroundColor(colorFromHexString("343535"));
    return cell;
}

void TemporadasYcapitulos::didSelectRowAt(ui::TableView&, ui::IndexPath indexPath) {
    auto chosen = episode(indexPath);
    if (!chosen) return;
    // The chosen episode is kept in actualChapter before the sheet opens with the play action.
    actualChapter = chosen;
    showAudioLanguageSheet(*this, OneClickAction::play);
}

void TemporadasYcapitulos::sectionTapped(ui::GestureRecognizer& recognizer) {
    // A tap only logs the header's section, and a recognizer without a view logs 0.
    console::debug("Tapped: " + std::to_string(recognizer.view() ? recognizer.view()->tag() : 0));
}
