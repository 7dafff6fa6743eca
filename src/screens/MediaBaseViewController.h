#pragma once

#include "platform/db/ThreadSafeReference.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controllers/ViewController.h"
#include "site/CatalogType.h"
#include "site/SearchResultsHandler.h"
#include "support/LoadWait.h"
#include "screens/ShownTitles.h"
#include "screens/TitlesDrawn.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class Media;
namespace ui {
class ImageView;
class SegmentedControl;
class Wait;
}  // namespace ui

// The catalogue tab: the site's catalogue of series or films, in one of three sections, as a
// grid filled page by page while the user scrolls; a search bar whose answers replace the
// grid until Cancel; a click on a title opens its details (segue "toDetail").
//
// Answers that no longer fit what the screen shows are dropped: a catalogue page asked for
// before a later change of type or section, or before a search, and search answers after
// Cancel or after a change of type or section. A first page (a new type or section) and a
// search are waits the user sees and can leave (support/LoadWait.h): leaving a new section's
// wait puts the controls back on the section the grid shows; one that fails, or does not
// answer within the load time limit, says so and offers to try again. Main thread only.
class MediaBaseViewController : public ui::ViewController,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegate,
                                public ui::SearchBarDelegate,
                                public SearchResultsHandler {
    Q_OBJECT
public:
    MediaBaseViewController();

    using MediaList = std::vector<std::shared_ptr<Media>>;

    // The titles of the grid, in grid order: the catalogue pages one after the other, a title
    // that an earlier page shows left out, or the search results.
    MediaList dataSource;
    // The title whose details screen is being opened.
    std::shared_ptr<Media> finalMedia;
    // The list shown when the search started; Cancel puts it back.
    MediaList previousDataSource;
    ui::ImageView* ImageForGif = nullptr;
    CatalogType customSeries_o_pelis = CatalogType::serie;
    CatalogSection cuestomVisto_novedades_todo = CatalogSection::masVistos;
    // The paging lock: a next page is on its way, or search answers are shown.
    bool searching = false;
    // The last catalogue page in the grid (the first is page 0).
    int actualPage = 0;
    ui::CollectionView* collectionView = nullptr;
    ui::SegmentedControl* segmentedControlSeries_o_pelis = nullptr;
    ui::SegmentedControl* segmentedControlVisto_novedades_todo = nullptr;
    ui::SearchBar* searchBar = nullptr;

    void loadView() override;
    void viewDidLoad() override;
    void prepare(ui::StoryboardSegue& segue, const std::any& sender) override;

    // First page of the chosen type and section; only at tab index 0 or 2.
    void load();
    // The control actions: a change of type or of section.
    void didChangeSerie_o_peli();
    void didChangeVisto_novedades_todo();

    // Answers of the catalogue loader (see CatalogPageHandler; `first` for a load's first
    // answer) and of the search.
    void showCatalogPage(bool failed, MediaList titles, bool first);
    void appendCatalogPage(int page, bool failed, MediaList titles, bool first);
    void showSearchResults(const MediaList& titles) override;
    void searchFailed() override;

    // Grid.
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, const ui::FlowLayout&, ui::IndexPath) override;
    void willDisplayCell(ui::CollectionView&, ui::CollectionViewCell&, ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

    // Search bar.
    void searchBarSearchButtonClicked(ui::SearchBar& searchBar) override;
    void searchBarCancelButtonClicked(ui::SearchBar& searchBar) override;

    // True while search answers are shown (from the search button to Cancel).
    bool isShowingSearch() const { return searchOpen_; }

private:
    class PageRequest;
    void changeTypeOrSection();
    void closeSearch();
    // The search is dropped (Cancel, or its wait left): the list set aside comes back.
    void setSearchAside();
    // Makes `titles` the grid's list; true when the grid shows something else and has to be
    // redrawn (a redraw keeps the scroll offset, so the user stays where the titles stay).
    bool setDataSource(MediaList titles);
    // Shows the catalogue pages, one after the other, a title shown by an earlier page left out.
    void showPages();
    // The page after the last one shown, added to the end of the grid.
    void showNextPage(MediaList titles);
    // The first page's wait was left (or ran out of time): its answers are dropped and the
    // controls go back to what the grid shows.
    void firstPageLeft();
    // The type and section controls (and the paging) back on the catalogue the grid shows.
    void showCatalogueShown();
    // The type and section controls on `catalogue`.
    void showCatalogue(std::pair<CatalogType, CatalogSection> catalogue);
    // What a first page that did not come says, and its "Reintentar" (the same catalogue).
    LoadFailure catalogueFailure();
    // Searches for `text`, under a wait the user can leave.
    void search(const std::string& text);
    // Makes `titles` page `index` (the pages before it exist) and reads what its cells show.
    void setPage(std::size_t index, MediaList titles);

    // Grows with every first page, next page or search asked for; an answer carries the
    // generation it was asked in and is dropped when a newer one exists.
    std::uint64_t generation_ = 0;
    TitlesDrawn titlesDrawn_{startup::Milestone::catalogueDrawn};
    bool searchOpen_ = false;
    bool awaitingFirstPage_ = false;
    // The first page's wait (and the search's), while it may be open.
    std::shared_ptr<ui::Wait> pageWait_;
    // The type and section whose pages the grid shows; none before a first page answered.
    std::optional<std::pair<CatalogType, CatalogSection>> shownCatalogue_;
    // The text of the last search started.
    std::string searchText_;
    // The titles of each catalogue page in the grid, by page number, as their last answer had them.
    std::vector<MediaList> pages_;
    // What the cells show of each page's titles (shownTitleTexts), read when its answer came.
    std::vector<std::vector<ShownTitle>> pageTexts_;
    // What the grid's cells show of each title of `dataSource` as last drawn; the cells are
    // drawn from it, so scrolling reads nothing from the store.
    std::vector<ShownTitle> shownTexts_;
    // The ids of `dataSource` while it holds the pages one after the other (showPages), so that
    // a next page is added to the end without going over the titles before it; empty otherwise.
    std::unordered_set<std::string> pageIds_;
    bool showsPages_ = false;
};
