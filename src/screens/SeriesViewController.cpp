/*
 * Shows the account's lists (pending, following, favourite, seen) as up to four horizontal rows
 * stacked in a scroll view, each hidden while empty unless it carries a note. On each appearance,
 * load runs a chained refresh. Each Step syncs one list, and a sync's first report fills its row
 * and starts the next Step, while awaited_ holds the rows whose final report is still due. The
 * refresh_ counter tags every refresh, so reports from a replaced or abandoned refresh are
 * dropped. A wait overlay shows only while no stored titles are on screen, and a failed refresh
 * with nothing to show offers a retry.
 */
#include "screens/SeriesViewController.h"

#include "downloads/engine/Config.h"
#include "model/ListaUsuario.h"
#include "model/Media.h"
#include "model/MyMedia.h"
#include "screens/ShownTitles.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/controllers/Window.h"
#include "playback/MediaManager.h"
#include "screens/CastBarButton.h"
#include "screens/MediaCollectionViewCell.h"
#include "screens/ServerNotice.h"
#include "screens/TitleOpening.h"
#include "site/Account.h"
#include "site/Scrapper.h"
#include "site/UserListSync.h"
#include "support/LoadingOverlay.h"

namespace {

// Spacing around and between sections, and the height of each section's name label, as relayout
// uses them.
constexpr double kMargin = 10;
constexpr double kLabelHeight = 30;

// The scrolling root: the visible sections one under the other, each its name over its row.
class ListsView : public ui::ScrollView {
public:
    // Each layout pass of the scroll view calls this in place of the base class's layout.
    std::function<void()> onLayout;
    void layoutSubviews() override {
        if (onLayout) onLayout();
    }
};

// Builds one row: a horizontal flow with 15 points between items and kMargin at both ends, hidden
// until its list has titles. The tag picks its list, cell identifier and name.
std::unique_ptr<ui::CollectionView> makeGrid(int tag) {
    ui::FlowLayout layout;
    layout.scrollDirection = ui::ScrollDirection::horizontal;
    layout.minimumInteritemSpacing = 15;
    layout.minimumLineSpacing = 15;
    layout.sectionInset = ui::EdgeInsets(0, kMargin, 0, kMargin);
    auto grid = std::make_unique<ui::CollectionView>(ui::Rect(), layout);
    // The screen's colour painted by the row itself: a row that paints all of itself covers
    // the screen beneath it, which is then not painted again at every scroll step.
    grid->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    grid->setTag(tag);
    grid->setHidden(true);
    return grid;
}

std::unique_ptr<ui::Label> makeSectionLabel(const std::string& text) {
    auto label = std::make_unique<ui::Label>();
    label->setText(text);
    label->setFont(ui::theme::font(ui::theme::listSectionTitle));
    label->setTextColor(ui::theme::color(ui::theme::primaryText));
    label->setHidden(true);
    return label;
}

// Tags 1 to 4 are the pending, following, favourite and seen rows, the same numbering that
// makeGrid calls, sectionName and listOfGrid use.
const char* reuseIdentifier(int tag) {
    switch (tag) {
    case 1: return "pendientesCell";
    case 2: return "siguiendoCell";
    case 3: return "favoritasCell";
    case 4: return "vistasCell";
    default: return "";
    }
}

std::string sectionName(int tag) {
    switch (tag) {
    case 1: return "Pendientes";
    case 2: return "Siguiendo";
    case 3: return "Favoritas";
    case 4: return "Vistas";
    default: return "";
    }
}

// Reloads inside a 0.4-second transition so the row's old and new contents cross-fade; a null row
// is ignored.
void crossDissolveReload(ui::CollectionView* grid) {
    if (grid) ui::View::transition(grid, 0.4, [grid] { grid->reloadData(); });
}

// An absent list and an empty one both count as having no titles.
bool holdsTitles(const std::optional<SeriesViewController::MediaList>& list) { return list && !list->empty(); }

}  // namespace

namespace {

// One link of the chained refresh: the list key it syncs, where MyMedia keeps that list, and
// the section it fills.
struct Step {
    const char* key;
    // The MyMedia member holding this list, read when a report arrives.
    SeriesViewController::MediaList MyMedia::* list;
    // The setter that stores the list and shows or hides its section.
    void (SeriesViewController::*assign)(SeriesViewController::MediaList);
    // The controller member naming the row, so a step works on any instance.
    ui::CollectionView* SeriesViewController::* grid;
};

// Declared ahead because load, refreshLeft and runStep use them before their definitions further
// down.
const std::vector<Step>& seriesSteps();
const std::vector<Step>& pelisSteps();

}  // namespace

SeriesViewController::SeriesViewController() = default;

void SeriesViewController::loadView() {
    auto scroll = std::make_unique<ListsView>();
    scroll->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    scroll->onLayout = [this] { relayout(); };
    // A raw pointer kept after ownership moves into setView; relayout checks it for null.
    scroll_ = scroll.get();
    // Added first, so it lies beneath the sections; relayout sizes it to the visible scroll area.
    ImageForGif = scroll->addSubview(std::make_unique<ui::ImageView>());
    pendientesOutlet = scroll->addSubview(makeSectionLabel("Pendientes"));
    pendientesCollectionView = scroll->addSubview(makeGrid(1));
    siguiendoOutlet = scroll->addSubview(makeSectionLabel("Siguiendo"));
    siguiendoCollectionView = scroll->addSubview(makeGrid(2));
    favoritasOutlet = scroll->addSubview(makeSectionLabel("Favoritas"));
    favoritasCollectionview = scroll->addSubview(makeGrid(3));
    vistasOutlet = scroll->addSubview(makeSectionLabel("Vistas"));
    vistasCollectionView = scroll->addSubview(makeGrid(4));
    // By keyboard Down and Up go from section to section; each keeps its name in view.
    const std::pair<ui::CollectionView*, ui::Label*> named[] = {{pendientesCollectionView, pendientesOutlet},
                                                                {siguiendoCollectionView, siguiendoOutlet},
                                                                {favoritasCollectionview, favoritasOutlet},
                                                                {vistasCollectionView, vistasOutlet}};
    for (const auto& [grid, heading] : named) {
        grid->setStepsOutOfEdges(true);
        grid->setHeading(heading);
    }
    for (ui::CollectionView* grid :
         {pendientesCollectionView, siguiendoCollectionView, favoritasCollectionview, vistasCollectionView}) {
        // Each row registers the media cell under its tag's identifier, the one cellForItemAt
        // dequeues with.
        grid->registerClass<MediaCollectionViewCell>(reuseIdentifier(grid->tag()));
        grid->setDataSource(this);
        grid->setDelegate(this);
    }
    setView(std::move(scroll));
}

void SeriesViewController::relayout() {
    // Before loadView there is no scroll view, so there is nothing to lay out.
    if (!scroll_) return;
    const double width = scroll_->bounds().width();
    double top = kMargin;
    struct Section {
        ui::Label* label;
        ui::CollectionView* grid;
        double height;
    };
    const Section sections[] = {
        {pendientesOutlet, pendientesCollectionView, pendientesHeightConstraint.constant},
        {siguiendoOutlet, siguiendoCollectionView, siguiendoHeightConstraint.constant},
        {favoritasOutlet, favoritasCollectionview, favoritasHeightConstraint.constant},
        {vistasOutlet, vistasCollectionView, vistasHeightConstraint.constant},
    };
    for (const Section& section : sections) {
        // Hidden sections take no space, so the visible ones close up.
        if (section.grid->isHidden()) continue;
        section.label->setFrame(ui::Rect(kMargin, top, width - 2 * kMargin, kLabelHeight));
        top += kLabelHeight;
        section.grid->setFrame(ui::Rect(0, top, width, section.height));
        // Example: with two visible rows 200 high, the labels start at 10 and 250, the rows at 40
        // and 280, and the content ends at 490.
        top += section.height + kMargin;
    }
    ImageForGif->setFrame(ui::Rect(0, 0, width, scroll_->bounds().height()));
    // The content is at least the visible height, so a short screen still fills the scroll area.
    scroll_->setContentSize(ui::Size(width, std::max(top, scroll_->bounds().height())));
}

void SeriesViewController::viewDidLoad() {
    // Starting every list empty hides all four sections until the refresh fills them, and gives
    // each optional a value.
    setPendientesData({});
    setFavoritasData({});
    setSiguiendoData({});
    setVistasData({});
    ui::ViewController::viewDidLoad();
    // Once the shared flag is set, no later load of this screen checks the server notice again.
    if (!Config::shared().versionChecked) {
        checkServerNotice();
        Config::shared().versionChecked = true;
    }
    appendCastButton(navigationItem());

    const auto user = UserDefaults::standard().string("user");
    // A guest account goes straight to the media list and loses the first two tabs.
    if (user && *user == settings::guestUser.value()) {
        performSegue("MediaList", this);
        if (ui::TabBarController* tabs = tabBarController()) {
            std::vector<ui::ViewController*> controllers = tabs->viewControllers();
            // Removes at most two, stops early when the tabs run out, and updates the tab bar
            // after each removal.
            for (int removed = 0; removed < 2 && !controllers.empty(); ++removed) {
                controllers.erase(controllers.begin());
                tabs->setViewControllers(controllers);
            }
        }
    }
}

void SeriesViewController::checkServerNotice() { ::checkServerNotice(); }

void SeriesViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (ui::userInterfaceIdiom() == ui::UserInterfaceIdiom::phone) {
        // On phones every row is two thirds of the screen width less 50: on a 375-wide screen 2 ×
        // 325 / 3 ≈ 216.7, the item height sizeForItemAt gives.
        const double height = 2 * (ui::mainScreenBounds().width() - 50) / 3;
        for (Constraint* constraint : {&siguiendoHeightConstraint, &favoritasHeightConstraint, &vistasHeightConstraint,
                                       &pendientesHeightConstraint})
            constraint->constant = height;
        relayout();
    }
    // The screen fades in when the user comes back to it; its first appearance (the launch's
    // first screen, or the one a sign-in shows) is drawn at full strength at once.
    if (firstAppearance_) return;
    view()->setAlpha(0);
    ui::View::animate(0.3, 0, ui::AnimationOptions(ui::Curve::easeIn),
                      [this] { view()->setAlpha(1); });
}

void SeriesViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(true);
    (void)animated;
    if (ui::TabBarController* tabs = tabBarController()) {
        // Tab 0 is the series view and tab 1 the films view; any other tab leaves actualView as it
        // was.
        if (tabs->selectedIndex() == 0) {
            actualView = "Series";
            setTitle("Series");
        } else if (tabs->selectedIndex() == 1) {
            actualView = "Pelis";
            setTitle("Pelis");
        }
    }
    // The films steps have no following list, so that section is emptied and hidden.
    if (actualView == "Pelis") setSiguiendoData({});
    // The launch's window draws its first frame before the stored lists are read: a year's
    // lists take longer to read than a frame. Later appearances read them at once.
    if (ui::Window* shownIn = window()) {
        QPointer<SeriesViewController> self(this);
        shownIn->afterFirstFrame([self] {
            // The guarded pointer drops the load when the controller was destroyed before the
            // frame came.
            if (self && self->hasAppeared()) self->load();
        });
    } else {
        load();
    }
    becomeFirstResponder();
}

void SeriesViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // From now on, appearances fade in and rows that already showed titles dissolve on change.
    firstAppearance_ = false;
    // A refresh still on its way belongs to a screen the user left: its answers change nothing.
    if (auto wait = std::move(refreshWait_)) wait->leave();
    // Bumping the counter makes every later report of the running refresh fail its refresh check.
    ++refresh_;
    awaited_.clear();
}

// ---- the chained refresh ----

namespace {

// Series sync four lists; films (pelisSteps) only three, with no following list.
const std::vector<Step>& seriesSteps() {
    static const std::vector<Step> steps = {
        {"Pending", &MyMedia::pendingSeries, &SeriesViewController::setPendientesData,
         &SeriesViewController::pendientesCollectionView},
        {"Following", &MyMedia::followingSeries, &SeriesViewController::setSiguiendoData,
         &SeriesViewController::siguiendoCollectionView},
        {"Favorites", &MyMedia::favoriteSeries, &SeriesViewController::setFavoritasData,
         &SeriesViewController::favoritasCollectionview},
        {"Seen", &MyMedia::seenSeries, &SeriesViewController::setVistasData,
         &SeriesViewController::vistasCollectionView},
    };
    return steps;
}

const std::vector<Step>& pelisSteps() {
    static const std::vector<Step> steps = {
        {"Pending", &MyMedia::pendingMovies, &SeriesViewController::setPendientesData,
         &SeriesViewController::pendientesCollectionView},
        {"Favorites", &MyMedia::favoriteMovies, &SeriesViewController::setFavoritasData,
         &SeriesViewController::favoritasCollectionview},
        {"Seen", &MyMedia::seenMovies, &SeriesViewController::setVistasData,
         &SeriesViewController::vistasCollectionView},
    };
    return steps;
}

}  // namespace

void SeriesViewController::load() {
    // A newer refresh: the answers of the one before change nothing.
    const unsigned refresh = ++refresh_;
    if (auto wait = std::move(refreshWait_)) {
        // An older wait overlay is ended before the new refresh starts, so at most one is up.
        wait->end();
        hideLoadingOverlay(view());
    }
    awaited_.clear();
    refreshFailed_ = false;
    // Syncs whose first report comes at once fill their sections and run the later steps before
    // this call returns.
    runStep(actualView != "Pelis", 0, refresh);
    // The stored lists are in the sections now; with none of their titles to show, the
    // pages still to come are a wait the user sees.
    if (refresh != refresh_ || awaited_.empty() || showsStoredTitles()) return;
    QPointer<SeriesViewController> self(this);
    refreshWait_ = showLoadWait(
        *this,
        [self, refresh] {
            // The wait's callback hands this refresh's number to refreshLeft, which ignores it
            // once a newer refresh has begun.
            if (self) self->refreshLeft(refresh);
        },
        refreshFailure());
}

bool SeriesViewController::showsStoredTitles() const {
    return holdsTitles(pendientes_) || holdsTitles(siguiendo_) || holdsTitles(favoritas_) || holdsTitles(vistas_);
}

// The offer's message names the lists, and its retry runs load again while the controller exists.
LoadFailure SeriesViewController::refreshFailure() {
    QPointer<SeriesViewController> self(this);
    return {[] { return loadFailedMessage("las listas"); }, [self] {
                if (self) self->load();
            },
            {}};
}

void SeriesViewController::listPageReported(unsigned refresh, const ui::CollectionView* grid, bool failed) {
    if (refresh != refresh_) return;
    // Each row's final report removes it; the overlay ends once no row is awaited.
    std::erase(awaited_, grid);
    // One failed list marks the whole refresh failed.
    refreshFailed_ = refreshFailed_ || failed;
    if (!awaited_.empty()) return;
    if (auto wait = std::move(refreshWait_)) {
        wait->end();
        hideLoadingOverlay(view());
    }
    // Over stored titles the failed sections' notes say it; with nothing to show, the screen
    // says the lists did not come and offers them again.
    if (!refreshFailed_ || showsStoredTitles()) return;
    QPointer<SeriesViewController> self(this);
    // Deferred to the main queue and checked again there, so a refresh started in the meantime
    // suppresses the offer.
    dispatch::main().async([self, refresh] {
        if (self && refresh == self->refresh_) offerRetry(*self, self->refreshFailure());
    });
}

void SeriesViewController::refreshLeft(unsigned refresh) {
    if (refresh != refresh_) return;
    // Invalidates this refresh, so its later reports change nothing.
    ++refresh_;
    refreshWait_.reset();
    // Every row still awaited whose list was never read for the account is marked failed and shown
    // with what MyMedia holds.
    for (const ui::CollectionView* grid : awaited_) {
        for (const Step& step : actualView != "Pelis" ? seriesSteps() : pelisSteps()) {
            if (this->*step.grid != grid) continue;
            // A list never read for the account that did not come: its section says so.
            if (!site::Account::shared().listReadOnce(ListaUsuario::claveDe(step.key, actualView != "Pelis"))) {
                setSectionNote(grid, kListFailedNote);
                (this->*step.assign)(MyMedia::shared().*step.list);
            }
        }
    }
    awaited_.clear();
}

void SeriesViewController::runStep(bool series, std::size_t index, unsigned refresh) {
    const auto& steps = series ? seriesSteps() : pelisSteps();
    // Past the last step the chain ends.
    if (index >= steps.size()) return;
    QPointer<SeriesViewController> self(this);
    // Marked as awaited before the sync starts, so a report that arrives at once finds it.
    awaited_.push_back(this->*steps[index].grid);
    // Only a sync's first report goes on down the chain; its second one (the list page's
    // answer) refreshes its own section, so an empty or failing list cannot multiply syncs.
    auto first = std::make_shared<bool>(true);
    auto report = [self, series, index, first, refresh](bool failed, bool anotherReportFollows) {
        // The answer of a refresh that was left or replaced, or of a screen that has gone.
        if (!self || refresh != self->refresh_) return;
        const Step& step = (series ? seriesSteps() : pelisSteps())[index];
        const SeriesViewController::MediaList& list = MyMedia::shared().*step.list;
        ui::CollectionView* grid = self.data()->*step.grid;
        // A list that shows what its row shows already is not redrawn.
        auto texts = shownTitleTexts(list);
        auto& shown = self->shownTexts_[grid];
        // No recorded texts yet counts as changed, so a row's first report always reloads it.
        const bool changed = !shown || *shown != texts;
        // A row that showed no titles yet gets its first ones at once (a dissolve from
        // nothing would be a fade-in) while the screen shows for the first time.
        const bool dissolve = !self->firstAppearance_ || (shown && !shown->empty());
        shown = std::move(texts);
        // A list never read for the account is not shown as the user's list: its section
        // says it is loading, or that it could not be loaded.
        const std::string listKey = ListaUsuario::claveDe(step.key, series);
        std::string note;
        // A loading note while a second report is due, a failed note on the final report, and no
        // note once the list has been read.
        if (!site::Account::shared().listReadOnce(listKey)) note = anotherReportFollows ? kListLoadingNote : kListFailedNote;
        self->setSectionNote(grid, std::move(note));
        (self.data()->*step.assign)(list);
        QPointer<ui::CollectionView> target(grid);
        // The reload runs later on the main queue and is skipped if the row is gone by then.
        if (changed) dispatch::main().async([target, dissolve] {
            if (!target) return;
            if (dissolve) crossDissolveReload(target.data());
            else target->reloadData();
        });
        if (*first) {
            *first = false;
            self->runStep(series, index + 1, refresh);
        }
        // Only the final report settles the row's wait in listPageReported.
        if (!anotherReportFollows && self) self->listPageReported(refresh, grid, failed);
    };
    // Series and films lists sync through different functions under the same step key.
    if (series) syncSeriesList(steps[index].key, Scrapper::shared(), report);
    else syncPelisList(steps[index].key, Scrapper::shared(), report);
}

// ---- section observers ----

std::string SeriesViewController::sectionNote(const ui::CollectionView* grid) const {
    // A row with no note gives an empty string.
    auto found = notes_.find(grid);
    return found == notes_.end() ? std::string() : found->second;
}

void SeriesViewController::setSectionNote(const ui::CollectionView* grid, std::string note) {
    notes_[grid] = std::move(note);
}

void SeriesViewController::showSection(ui::CollectionView* grid, ui::Label* label, bool shown) {
    QPointer<ui::CollectionView> g(grid);
    QPointer<ui::Label> l(label);
    QPointer<SeriesViewController> self(this);
    const std::string note = sectionNote(grid);
    // A note forces the section visible, so an empty list that failed or is still loading still
    // says so.
    if (!note.empty()) shown = true;
    const std::string name = sectionName(grid ? grid->tag() : 0);
    dispatch::main().async([self, g, l, shown, note, name] {
        if (g) g->setHidden(!shown);
        if (l) {
            l->setHidden(!shown);
            // Example: the seen row with a note reads "Vistas (note)"; without one, just "Vistas".
            l->setText(note.empty() ? name : name + " (" + note + ")");
        }
        if (self) self->relayout();
    });
}

void SeriesViewController::setPendientesData(MediaList titles) {
    pendientes_ = std::move(titles);
    showSection(pendientesCollectionView, pendientesOutlet, !pendientes_->empty());
}

void SeriesViewController::setSiguiendoData(MediaList titles) {
    siguiendo_ = std::move(titles);
    const bool shown = !siguiendo_->empty();
    showSection(siguiendoCollectionView, siguiendoOutlet, shown);
    if (!shown) return;
    // The following row's top priority depends on whether pending titles are above it.
    const SiguiendoPlacement placement = siguiendoPlacement(holdsTitles(pendientes_));
    QPointer<SeriesViewController> self(this);
    dispatch::main().async([self, placement] {
        if (self) self->siguiendoTopConstraint.priority = placement.top;
    });
}

void SeriesViewController::setFavoritasData(MediaList titles) {
    favoritas_ = std::move(titles);
    const bool shown = !favoritas_->empty();
    showSection(favoritasCollectionview, favoritasOutlet, shown);
    // Lists never set are set empty here, so the placements below read them as having no titles
    // and their sections stay hidden.
    if (!siguiendo_) setSiguiendoData({});
    if (!pendientes_) setPendientesData({});
    if (!shown) return;
    const FavoritasPlacement placement = favoritasPlacement(holdsTitles(siguiendo_), holdsTitles(pendientes_));
    QPointer<SeriesViewController> self(this);
    dispatch::main().async([self, placement] {
        if (!self) return;
        self->favoritasTopConstraint.priority = placement.top;
        self->favoritasTopConstraintToPendientes.priority = placement.toPendientes;
    });
}

void SeriesViewController::setVistasData(MediaList titles) {
    vistas_ = std::move(titles);
    const bool shown = !vistas_->empty();
    showSection(vistasCollectionView, vistasOutlet, shown);
    if (!shown) return;
    // The seen row's top attaches according to which of the three rows above it have titles.
    const VistasPlacement placement =
        vistasPlacement(holdsTitles(favoritas_), holdsTitles(siguiendo_), holdsTitles(pendientes_));
    QPointer<SeriesViewController> self(this);
    dispatch::main().async([self, placement] {
        if (!self) return;
        self->vistasTopConstraint.priority = placement.top;
        self->vistasTopConstraintToSiguiendo.priority = placement.toSiguiendo;
        self->vistasTopConstraintToPendientes.priority = placement.toPendientes;
    });
}

// ---- grids ----

const std::optional<SeriesViewController::MediaList>* SeriesViewController::listOfGrid(
    const ui::CollectionView& grid) const {
    // Unknown tags get no list, which numberOfItemsInSection reports as zero items.
    switch (grid.tag()) {
    case 1: return &pendientes_;
    case 2: return &siguiendo_;
    case 3: return &favoritas_;
    case 4: return &vistas_;
    default: return nullptr;
    }
}

int SeriesViewController::numberOfItemsInSection(ui::CollectionView& grid, int) {
    const auto* list = listOfGrid(grid);
    return list && *list ? static_cast<int>((*list)->size()) : 0;
}

ui::CollectionViewCell* SeriesViewController::cellForItemAt(ui::CollectionView& grid, ui::IndexPath indexPath) {
    auto* cell = grid.dequeue<MediaCollectionViewCell>(reuseIdentifier(grid.tag()), indexPath);
    const auto* list = listOfGrid(grid);
    // Cells are filled only for an index inside the list; otherwise the dequeued cell is returned
    // as it is.
    if (cell && list && *list && indexPath.item >= 0 && indexPath.item < static_cast<int>((*list)->size())) {
        cell->configure(*(**list)[static_cast<std::size_t>(indexPath.item)]);
        titlesDrawn_.cellConfigured(*cell);
    }
    return cell;
}

std::optional<ui::Size> SeriesViewController::sizeForItemAt(ui::CollectionView&, const ui::FlowLayout&,
                                                             ui::IndexPath) {
    if (ui::userInterfaceIdiom() == ui::UserInterfaceIdiom::phone) {
        // Phone items are a third of the width less 50 and twice that tall: a 375-wide screen
        // gives about 108 by 217. Other devices use a fixed 119 by 238.
        const double width = (ui::mainScreenBounds().width() - 50) / 3;
        return ui::Size(width, 2 * width);
    }
    return ui::Size(119, 238);
}

void SeriesViewController::reloadCollections() {
    for (ui::CollectionView* grid :
         {vistasCollectionView, favoritasCollectionview, pendientesCollectionView, siguiendoCollectionView})
        crossDissolveReload(grid);
}

void SeriesViewController::motionEnded(ui::Motion motion) {
    // Only a shake reloads the rows; other motions are ignored.
    if (motion != ui::Motion::shake) return;
    console::debug("Why are you shaking me?");
    reloadCollections();
}

// ---- opening a title ----

void SeriesViewController::didSelectItemAt(ui::CollectionView& grid, ui::IndexPath indexPath) {
    const std::optional<MediaList>* list = nullptr;
    if (&grid == pendientesCollectionView) list = &pendientes_;
    else if (&grid == siguiendoCollectionView) list = &siguiendo_;
    else if (&grid == favoritasCollectionview) list = &favoritas_;
    else if (&grid == vistasCollectionView) list = &vistas_;
    // An index outside the list leaves the title null, and openTitle receives it that way.
    std::shared_ptr<Media> title;
    if (list && *list && indexPath.item >= 0 && indexPath.item < static_cast<int>((*list)->size()))
        title = (**list)[static_cast<std::size_t>(indexPath.item)];
    openTitle(*this, title, finalMedia);
}

void SeriesViewController::prepare(ui::StoryboardSegue& segue, const std::any&) {
    if (segue.identifier() != "toDetail") return;
    // The loading overlay is hidden as the detail screen takes over, and the chosen title is
    // passed on to it.
    hideLoadingOverlay(view());
    if (auto* details = segue.destinationAs<MediaManager>()) details->finalMedia = finalMedia;
}
