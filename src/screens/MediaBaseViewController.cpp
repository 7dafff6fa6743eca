#include "screens/MediaBaseViewController.h"

#include "model/Media.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/accessibility/ReaderNotices.h"
#include "playback/MediaManager.h"
#include "screens/CastBarButton.h"
#include "screens/CatalogPaging.h"
#include "screens/MediaCollectionViewCell.h"
#include "screens/ShownTitles.h"
#include "screens/TitleOpening.h"
#include "site/CatalogLoader.h"
#include "site/Scrapper.h"
#include "site/SearchMedia.h"
#include "support/LoadWait.h"
#include "support/LoadingOverlay.h"

#include <cmath>
#include <set>
#include <unordered_set>

namespace {

constexpr const char* kCellIdentifier = "MediaCell";
constexpr double kMargin = 8;
constexpr double kControlHeight = 29;

// What a screen reader hears as a search's results arrive: "12 resultados", or the note of a
// search that found nothing.
std::string resultsText(int count, const std::string& emptyNote) {
    if (count <= 0) return emptyNote;
    return std::to_string(count) + (count == 1 ? " resultado" : " resultados");
}

// The name of the note over an empty grid ("No hay resultados para «sol»").
constexpr const char* kEmptyNoteName = "catalogueEmptyNote";

// The scene's root: the search bar, the two controls and the grid under them, with the note
// that says when a search found nothing over the grid.
class CatalogueView : public ui::View {
public:
    MediaBaseViewController* screen = nullptr;
    ui::Label* note = nullptr;

    void layoutSubviews() override {
        if (!screen || !screen->collectionView) return;
        const double width = bounds().width();
        double top = 0;
        const double searchHeight = ui::theme::size(ui::theme::searchBarHeight);
        screen->searchBar->setFrame(ui::Rect(0, top, width, searchHeight));
        top += searchHeight + kMargin / 2;
        screen->segmentedControlSeries_o_pelis->setFrame(ui::Rect(kMargin, top, width - 2 * kMargin, kControlHeight));
        top += kControlHeight + kMargin;
        screen->segmentedControlVisto_novedades_todo->setFrame(
            ui::Rect(kMargin, top, width - 2 * kMargin, kControlHeight));
        top += kControlHeight + kMargin;
        const ui::Rect grid(0, top, width, std::max(0.0, bounds().height() - top));
        screen->ImageForGif->setFrame(grid);
        screen->collectionView->setFrame(grid);
        if (note) note->setFrame(grid.adjusted(20, 0, -20, 0));
    }
};

// Shows `text` over the grid, centred, in several lines; "" takes it away.
void setGridNote(ui::View& root, const std::string& text) {
    auto* view = dynamic_cast<CatalogueView*>(&root);
    if (!view || !view->note) return;
    view->note->setText(text);
    view->note->setHidden(text.empty());
}

std::optional<CatalogType> typeForSegment(int index) {
    switch (index) {
    case 0: return CatalogType::serie;
    case 1: return CatalogType::peli;
    default: return std::nullopt;
    }
}

std::optional<CatalogSection> sectionForSegment(int index) {
    switch (index) {
    case 0: return CatalogSection::masVistos;
    case 1: return CatalogSection::novedades;
    case 2: return CatalogSection::todo;
    default: return std::nullopt;
    }
}

}  // namespace

// One catalogue page asked for: hands the loader's answers to the screen while the screen
// exists and still shows what the page was asked for. The site's page without titles reaches
// the screen always (the page is empty now, whatever the load showed of it); a failed page
// only when it ends a load that showed nothing (a first page's error, a next page that
// brought nothing and unlocks paging), so that what the load showed stays.
class MediaBaseViewController::PageRequest : public CatalogPageHandler {
public:
    PageRequest(MediaBaseViewController& screen, std::uint64_t generation, int page)
        : screen_(&screen), generation_(generation), page_(page) {}

    void showCatalogPage(bool failed, MediaList titles, bool last) override { answer(failed, std::move(titles), last); }
    void appendCatalogPage(bool failed, MediaList titles, bool last) override {
        answer(failed, std::move(titles), last);
    }

private:
    void answer(bool failed, MediaList titles, bool last) {
        if (!current()) return;
        if (titles.empty() && (!last || (failed && shown_))) return;
        const bool first = !shown_;
        shown_ = true;
        if (page_ == 0) {
            screen_->showCatalogPage(failed, std::move(titles), first);
        } else {
            screen_->appendCatalogPage(page_, failed, std::move(titles), first);
        }
    }

    bool current() const { return screen_ && screen_->generation_ == generation_; }
    QPointer<MediaBaseViewController> screen_;
    std::uint64_t generation_;
    int page_;
    bool shown_ = false;
};

MediaBaseViewController::MediaBaseViewController() = default;

void MediaBaseViewController::loadView() {
    auto root = std::make_unique<CatalogueView>();
    root->screen = this;
    root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));

    ImageForGif = root->addSubview(std::make_unique<ui::ImageView>());

    ui::FlowLayout layout;
    layout.minimumInteritemSpacing = 7;
    layout.minimumLineSpacing = 10;
    layout.sectionInset = ui::EdgeInsets(5, 5, 5, 5);
    collectionView = root->addSubview(std::make_unique<ui::CollectionView>(ui::Rect(), layout));
    // The screen's colour painted by the grid itself: a grid that paints all of itself covers
    // the screen beneath it, which is then not painted again at every scroll step.
    collectionView->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    collectionView->registerClass<MediaCollectionViewCell>(kCellIdentifier);
    collectionView->setAccessibilityLabel("T\u00edtulos");
    collectionView->setDataSource(this);
    collectionView->setDelegate(this);

    auto note = std::make_unique<ui::Label>();
    note->setObjectName(QLatin1String(kEmptyNoteName));
    note->setFont(ui::theme::font(ui::theme::sectionHeader));
    note->setTextColor(ui::theme::color(ui::theme::secondaryText));
    note->setNumberOfLines(0);
    note->setTextAlignment(ui::TextAlignment::center);
    // Clicks go through it to the grid.
    note->setUserInteractionEnabled(false);
    note->setHidden(true);
    root->note = root->addSubview(std::move(note));

    searchBar = root->addSubview(std::make_unique<ui::SearchBar>());
    searchBar->setPlaceholder("Buscar");
    searchBar->setShowsCancelButton(true);
    searchBar->setDelegate(this);

    segmentedControlSeries_o_pelis =
        root->addSubview(std::make_unique<ui::SegmentedControl>(std::vector<std::string>{"Series", "Pelis"}));
    segmentedControlSeries_o_pelis->setSelectedSegmentIndex(0);
    segmentedControlSeries_o_pelis->setAccessibilityLabel("Tipo");
    segmentedControlSeries_o_pelis->setTintColor(ui::theme::color(ui::theme::accent));
    segmentedControlSeries_o_pelis->addTarget([this](ui::Control&) { didChangeSerie_o_peli(); },
                                              ui::ControlEvent::valueChanged);
    segmentedControlVisto_novedades_todo = root->addSubview(
        std::make_unique<ui::SegmentedControl>(std::vector<std::string>{"Más vistos", "Novedades", "Todo"}));
    segmentedControlVisto_novedades_todo->setSelectedSegmentIndex(0);
    segmentedControlVisto_novedades_todo->setAccessibilityLabel("Listado");
    segmentedControlVisto_novedades_todo->setTintColor(ui::theme::color(ui::theme::accent));
    segmentedControlVisto_novedades_todo->addTarget([this](ui::Control&) { didChangeVisto_novedades_todo(); },
                                                    ui::ControlEvent::valueChanged);
    setView(std::move(root));
}

void MediaBaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    appendCastButton(navigationItem());
    load();
}

void MediaBaseViewController::load() {
    ui::TabBarController* tabs = tabBarController();
    if (!tabs || (tabs->selectedIndex() != 0 && tabs->selectedIndex() != 2)) return;
    setTitle("Catálogo");
    if (auto section = sectionForSegment(segmentedControlVisto_novedades_todo->selectedSegmentIndex()))
        cuestomVisto_novedades_todo = *section;
    if (auto type = typeForSegment(segmentedControlSeries_o_pelis->selectedSegmentIndex()))
        customSeries_o_pelis = *type;
    awaitingFirstPage_ = true;
    QPointer<MediaBaseViewController> self(this);
    // The first page is a wait the user sees and can leave; one answered at once from the
    // stored page ends before its overlay shows.
    if (pageWait_) pageWait_->end();
    pageWait_ = showLoadWait(
        *this,
        [self] {
            if (self) self->firstPageLeft();
        },
        catalogueFailure());
    loadCatalogPage(customSeries_o_pelis, cuestomVisto_novedades_todo, 0, Scrapper::shared(),
                    std::make_shared<PageRequest>(*this, ++generation_, 0));
}

LoadFailure MediaBaseViewController::catalogueFailure() {
    QPointer<MediaBaseViewController> self(this);
    const auto asked = std::make_pair(customSeries_o_pelis, cuestomVisto_novedades_todo);
    return {[] { return loadFailedMessage("el cat\u00e1logo"); },
            [self, asked] {
                // The same catalogue again, whatever the controls went back to meanwhile.
                if (!self) return;
                self->showCatalogue(asked);
                self->load();
            },
            [self] {
                if (self) self->showCatalogueShown();
            }};
}

void MediaBaseViewController::firstPageLeft() {
    // Its answers belong to no page the grid shows now.
    ++generation_;
    searching = false;
    segmentedControlSeries_o_pelis->setEnabled(true);
    showCatalogueShown();
}

void MediaBaseViewController::showCatalogueShown() {
    if (!shownCatalogue_) return;
    showCatalogue(*shownCatalogue_);
    // The grid's pages go on from where they are.
    awaitingFirstPage_ = false;
}

void MediaBaseViewController::showCatalogue(std::pair<CatalogType, CatalogSection> catalogue) {
    customSeries_o_pelis = catalogue.first;
    cuestomVisto_novedades_todo = catalogue.second;
    segmentedControlSeries_o_pelis->setSelectedSegmentIndex(customSeries_o_pelis == CatalogType::serie ? 0 : 1);
    int section = 0;
    if (cuestomVisto_novedades_todo == CatalogSection::novedades) section = 1;
    if (cuestomVisto_novedades_todo == CatalogSection::todo) section = 2;
    segmentedControlVisto_novedades_todo->setSelectedSegmentIndex(section);
}

void MediaBaseViewController::showCatalogPage(bool failed, MediaList titles, bool first) {
    QPointer<MediaBaseViewController> self(this);
    // The answer came: the wait can no longer be left.
    if (first && pageWait_) pageWait_->end();
    if (!failed) {
        if (first) {
            // The first answer of a first page: the grid's pages start over.
            pages_.clear();
            pageTexts_.clear();
            searching = false;
            awaitingFirstPage_ = false;
            shownCatalogue_ = std::make_pair(customSeries_o_pelis, cuestomVisto_novedades_todo);
        }
        if (titles.empty()) {
            // The site's first page without titles: the section has none now, and the pages
            // shown after it go with it.
            pages_.clear();
            pageTexts_.clear();
        } else {
            setPage(0, std::move(titles));
        }
        showPages();
        // A new type or section starts at its first row, wherever the grid stood before.
        if (first) collectionView->setContentOffset(collectionView->minimumContentOffset(), false);
        if (first) {
            dispatch::main().async([self] {
                if (!self) return;
                hideLoadingOverlay(self->view());
                self->segmentedControlSeries_o_pelis->setEnabled(true);
            });
        }
        return;
    }
    // A first page that brought nothing: it says so, and may be asked again.
    dispatch::main().async([self] {
        if (!self) return;
        hideLoadingOverlay(self->view());
        self->segmentedControlSeries_o_pelis->setEnabled(true);
        offerRetry(*self, self->catalogueFailure());
    });
}

void MediaBaseViewController::appendCatalogPage(int page, bool failed, MediaList titles, bool first) {
    // The first answer unlocks paging; one that failed or brought nothing unlocks it all the
    // same: the next scroll to the end asks for the page again.
    if (first) searching = false;
    if (failed || page < 1 || page > static_cast<int>(pages_.size())) return;
    if (titles.empty()) {
        // The site's page without titles: the catalogue ends before it, and what was shown
        // for it (a stored page) goes, with any page after it.
        if (page < static_cast<int>(pages_.size())) {
            pages_.resize(static_cast<std::size_t>(page));
            pageTexts_.resize(static_cast<std::size_t>(page));
            showPages();
        }
        return;
    }
    if (page == static_cast<int>(pages_.size()) && showsPages_) return showNextPage(std::move(titles));
    setPage(static_cast<std::size_t>(page), std::move(titles));
    showPages();
}

void MediaBaseViewController::showNextPage(MediaList titles) {
    setPage(pages_.size(), std::move(titles));
    actualPage = static_cast<int>(pages_.size()) - 1;
    const auto& page = pages_.back();
    const auto& texts = pageTexts_.back();
    bool added = false;
    for (std::size_t i = 0; i < page.size(); ++i) {
        if (!page[i] || !pageIds_.insert(page[i]->id()).second) continue;
        dataSource.push_back(page[i]);
        shownTexts_.push_back(texts[i]);
        added = true;
    }
    if (!added) return;
    // Only the new titles are laid out; the cells shown stay.
    QPointer<MediaBaseViewController> self(this);
    dispatch::main().async([self] {
        if (self) self->collectionView->appendedItems();
    });
}

void MediaBaseViewController::setPage(std::size_t index, MediaList titles) {
    if (index >= pages_.size()) {
        pages_.resize(index + 1);
        pageTexts_.resize(index + 1);
    }
    // Read once, as the page's answer comes: a grid of thousands of titles is not read again
    // at every page (each store commits, so every title's row would be read anew).
    pageTexts_[index] = shownTitleTexts(titles);
    pages_[index] = std::move(titles);
}

bool MediaBaseViewController::setDataSource(MediaList titles) {
    showsPages_ = false;
    pageIds_.clear();
    auto texts = shownTitleTexts(titles);
    dataSource = std::move(titles);
    if (texts == shownTexts_) return false;
    shownTexts_ = std::move(texts);
    return true;
}

void MediaBaseViewController::showPages() {
    actualPage = std::max(0, static_cast<int>(pages_.size()) - 1);
    // The pages one after the other, a title an earlier page shows left out, with the texts
    // each page's answer had.
    MediaList titles;
    std::vector<ShownTitle> texts;
    std::unordered_set<std::string> shown;
    for (std::size_t p = 0; p < pages_.size(); ++p) {
        for (std::size_t i = 0; i < pages_[p].size(); ++i) {
            const auto& title = pages_[p][i];
            if (!title || !shown.insert(title->id()).second) continue;
            titles.push_back(title);
            texts.push_back(pageTexts_[p][i]);
        }
    }
    dataSource = std::move(titles);
    pageIds_ = std::move(shown);
    showsPages_ = true;
    if (texts == shownTexts_) return;
    shownTexts_ = std::move(texts);
    QPointer<MediaBaseViewController> self(this);
    dispatch::main().async([self] {
        if (self) self->collectionView->reloadData();
    });
}

void MediaBaseViewController::didChangeSerie_o_peli() { changeTypeOrSection(); }

void MediaBaseViewController::didChangeVisto_novedades_todo() { changeTypeOrSection(); }

void MediaBaseViewController::changeTypeOrSection() {
    // At once, not animated: the first answer of the new section may come before an
    // animation ends, and a shorter list would leave the grid where the animation stood.
    collectionView->setContentOffset(collectionView->minimumContentOffset(), false);
    segmentedControlSeries_o_pelis->setEnabled(false);
    actualPage = 0;
    searching = false;
    if (searchOpen_) closeSearch();
    load();
}

void MediaBaseViewController::closeSearch() {
    searchOpen_ = false;
    setGridNote(*view(), "");
    previousDataSource.clear();
    ++generation_;
}

// ---- search ----

void MediaBaseViewController::searchBarSearchButtonClicked(ui::SearchBar& bar) {
    const std::string text = bar.text();
    if (text.empty()) return;
    QPointer<MediaBaseViewController> self(this);
    dispatch::main().async([self] {
        if (self) self->view()->endEditing(true);
    });
    search(text);
}

void MediaBaseViewController::search(const std::string& text) {
    QPointer<MediaBaseViewController> self(this);
    searchText_ = text;
    // The note of an earlier search that found nothing is not this one's.
    setGridNote(*view(), "");
    // Leaving the wait drops the search, as its cancel button does.
    if (pageWait_) pageWait_->end();
    pageWait_ = showLoadWait(
        *this,
        [self] {
            if (self) self->setSearchAside();
        },
        {[] { return loadFailedMessage("la b\u00fasqueda"); },
         [self, text] {
             if (self) self->search(text);
         },
         {}});
    if (!searchOpen_) {
        previousDataSource = dataSource;
        searchOpen_ = true;
    }
    // Catalogue pages still on their way belong to the list set aside.
    ++generation_;
    searching = true;
    searchMedia(text, Scrapper::shared(), *this);
}

void MediaBaseViewController::showSearchResults(const MediaList& titles) {
    if (!searchOpen_) return;
    if (pageWait_) pageWait_->end();
    const bool changed = setDataSource(titles);
    // A search that found nothing says so, with the words searched for.
    const std::string note = titles.empty() ? "No hay resultados para \u00ab" + searchText_ + "\u00bb" : "";
    QPointer<MediaBaseViewController> self(this);
    const int count = static_cast<int>(titles.size());
    dispatch::main().async([self, changed, note, count] {
        if (!self) return;
        hideLoadingOverlay(self->view());
        self->searching = true;
        if (self->searchOpen_) setGridNote(*self->view(), note);
        // A screen reader hears that the results came, and how many.
        if (self->searchOpen_) ui::announceItems(*self->collectionView, resultsText(count, note), count);
        if (changed) self->collectionView->reloadData();
    });
}

void MediaBaseViewController::searchFailed() {
    if (!searchOpen_) return;
    if (pageWait_) pageWait_->end();
    const std::string text = searchText_;
    // The search shows nothing: the list set aside comes back, and the user may search again.
    setSearchAside();
    hideLoadingOverlay(view());
    QPointer<MediaBaseViewController> self(this);
    dispatch::main().async([self, text] {
        if (!self) return;
        offerRetry(*self, {loadFailedMessage("la b\u00fasqueda"), [self, text] {
                               if (self) self->search(text);
                           }, {}});
    });
}

void MediaBaseViewController::searchBarCancelButtonClicked(ui::SearchBar&) {
    if (searchOpen_) {
        setSearchAside();
        hideLoadingOverlay(view());
    }
    view()->endEditing(true);
}

void MediaBaseViewController::setSearchAside() {
    if (!searchOpen_) return;
    const bool changed = setDataSource(previousDataSource);
    closeSearch();
    searching = false;
    if (changed) collectionView->reloadData();
}

// ---- grid ----

int MediaBaseViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(dataSource.size());
}

std::optional<ui::Size> MediaBaseViewController::sizeForItemAt(ui::CollectionView& grid, const ui::FlowLayout& layout,
                                                                ui::IndexPath) {
    ui::Size size(119, 238);
    if (ui::userInterfaceIdiom() == ui::UserInterfaceIdiom::phone) {
        const double width = (ui::mainScreenBounds().width() - 25) / 3;
        size = ui::Size(width, 2 * width);
    }
    // A short window (320 x 400) still shows a whole row of posters under the header: the
    // posters keep their shape at the grid's height.
    const double room = grid.bounds().height() - layout.sectionInset.top - layout.sectionInset.bottom;
    if (room >= 60 && size.height() > room) size = ui::Size(std::floor(room / 2), 2 * std::floor(room / 2));
    return size;
}

ui::CollectionViewCell* MediaBaseViewController::cellForItemAt(ui::CollectionView& grid, ui::IndexPath indexPath) {
    auto* cell = grid.dequeue<MediaCollectionViewCell>(kCellIdentifier, indexPath);
    if (!cell || indexPath.item < 0 || indexPath.item >= static_cast<int>(shownTexts_.size())) return cell;
    // What was read of the title when its page or search answered: a cell that comes into
    // view reads nothing from the store.
    const ShownTitle& shown = shownTexts_[static_cast<std::size_t>(indexPath.item)];
    if (!shown.id.empty()) {
        cell->configure(shown);
        titlesDrawn_.cellConfigured(*cell);
    }
    return cell;
}

void MediaBaseViewController::willDisplayCell(ui::CollectionView&, ui::CollectionViewCell&, ui::IndexPath indexPath) {
    // Until a first page of the chosen type and section is shown, the grid holds another
    // catalogue's titles: its next page would not follow them.
    if (awaitingFirstPage_) return;
    if (!wantsNextCatalogPage(static_cast<int>(dataSource.size()), indexPath.item, searching)) return;
    searching = true;
    loadNextCatalogPage(customSeries_o_pelis, cuestomVisto_novedades_todo, actualPage + 1, Scrapper::shared(),
                        std::make_shared<PageRequest>(*this, generation_, actualPage + 1));
}

// ---- opening a title ----

void MediaBaseViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    if (indexPath.item < 0 || indexPath.item >= static_cast<int>(dataSource.size())) return;
    openTitle(*this, dataSource[indexPath.item], finalMedia);
}

void MediaBaseViewController::prepare(ui::StoryboardSegue& segue, const std::any&) {
    if (segue.identifier() != "toDetail") return;
    hideLoadingOverlay(view());
    auto* details = segue.destinationAs<MediaManager>();
    if (!details) return;
    std::shared_ptr<Media> title;
    try {
        auto database = db::Database::open();
        if (database && finalMedia) title = database->resolve(db::ThreadSafeReference<Media>(finalMedia));
    } catch (const db::Error&) {
        title.reset();
    }
    details->finalMedia = title;
}
