#pragma once

#include "platform/ui/lists/ItemListView.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/lists/TableViewCell.h"

#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class TableView;

// A swipe action of a row.
struct ContextualAction {
    enum class Style { normal, destructive };
    Style style = Style::normal;
    std::string title;
    QColor backgroundColor;
    QImage image;
    // Gets the action, the view that showed it and a completion to call with whether the
    // action was performed.
    std::function<void(const ContextualAction&, View* sourceView, std::function<void(bool)> completion)> handler;
};

struct SwipeActionsConfiguration {
    std::vector<ContextualAction> actions;
    bool performsFirstActionWithFullSwipe = true;
};

// A row action of the older kind.
struct TableViewRowAction {
    enum class Style { defaultStyle, normal, destructive };
    Style style = Style::defaultStyle;
    std::string title;
    QColor backgroundColor;
    std::function<void(const TableViewRowAction&, IndexPath)> handler;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSections(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView& tableView, int section) = 0;
    virtual TableViewCell* cellForRowAt(TableView& tableView, IndexPath indexPath) = 0;
    virtual std::optional<std::string> titleForHeaderInSection(TableView&, int) { return std::nullopt; }
    // Whether the row can be edited (offers swipe actions); every row by default.
    virtual bool canEditRowAt(TableView&, IndexPath) { return true; }
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRowAt(TableView&, IndexPath) {}
    virtual void didDeselectRowAt(TableView&, IndexPath) {}
    // The row's height; none means the table's rowHeight.
    virtual std::optional<double> heightForRowAt(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
    // The section's footer height; none means no footer (0) unless a footer view is given.
    virtual std::optional<double> heightForFooterInSection(TableView&, int) { return std::nullopt; }
    // A footer view for the section (owned by the table once returned).
    virtual std::unique_ptr<View> viewForFooterInSection(TableView&, int) { return nullptr; }
    // A header view for the section (owned by the table once returned); none means the title.
    virtual std::unique_ptr<View> viewForHeaderInSection(TableView&, int) { return nullptr; }
    // The section's header view is about to be shown (a place to colour it).
    virtual void willDisplayHeaderView(TableView&, View&, int) {}
    virtual std::vector<TableViewRowAction> editActionsForRowAt(TableView&, IndexPath) { return {}; }
    virtual std::optional<SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(TableView&, IndexPath) {
        return std::nullopt;
    }
    virtual void scrollViewDidScroll(ScrollView&) {}
};

// How inserted, deleted or reloaded rows are animated.
enum class RowAnimation { none, fade, right, left, top, bottom, middle, automatic };

// A list of rows in sections, with cells reused by identifier and asked for only while their
// row is visible. A leftward drag or a right click on a row (or the test call) reveals its
// swipe actions, drawn in their colours with their images. One row is selected at a time.
// Selection, clicks and keys (Up and Down move between rows): `ItemListView`.
class TableView : public ItemListView<TableViewCell> {
    Q_OBJECT
public:
    enum class Style { plain, grouped };
    enum class SeparatorStyle { none, singleLine };

    explicit TableView(const Rect& frame = {}, Style style = Style::plain);

    Style style() const { return style_; }
    void setDataSource(TableViewDataSource* dataSource);
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    TableViewDelegate* delegate() const { return delegate_; }
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    double sectionHeaderHeight() const { return headerHeight_; }
    void setSectionHeaderHeight(double height);
    SeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(SeparatorStyle style);
    // A view behind the rows that fills the table's visible area and does not scroll (an
    // empty-state text); owned by the table, none removes it.
    View* backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::unique_ptr<View> view);
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    // Views above the first and after the last row (owned by the table).
    View* tableHeaderView() const { return headerView_; }
    void setTableHeaderView(std::unique_ptr<View> view);
    View* tableFooterView() const { return footerView_; }
    void setTableFooterView(std::unique_ptr<View> view);

    void registerCell(const std::string& identifier, CellReuse<TableViewCell>::Factory factory);
    template <class T>
    void registerClass(const std::string& identifier) {
        registerCell(identifier, [] { return std::make_unique<T>(); });
    }
    TableViewCell* dequeueReusableCell(const std::string& identifier, IndexPath indexPath);
    // A cell for no row (an off-screen sizing cell); it stays hidden until a row shows it.
    TableViewCell* dequeueReusableCell(const std::string& identifier);
    template <class T>
    T* dequeue(const std::string& identifier, IndexPath indexPath) {
        return dynamic_cast<T*>(dequeueReusableCell(identifier, indexPath));
    }

    void reloadData();
    void reloadRows(const std::vector<IndexPath>& rows, RowAnimation animation = RowAnimation::none);

    // Row updates after the data source changed: the table checks the new counts against
    // the old ones and the inserted and deleted rows, keeps the cells of the other rows
    // (moving them to their new places) and asks only for the inserted rows. Inside
    // begin/endUpdates (or performBatchUpdates) the changes apply together at the end;
    // deletions name rows as they were, insertions rows as they are after the update. A
    // batch that does not add up is logged and the whole table is reloaded instead.
    void beginUpdates();
    void endUpdates();
    void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = {});
    void insertRows(const std::vector<IndexPath>& rows, RowAnimation animation = RowAnimation::automatic);
    void deleteRows(const std::vector<IndexPath>& rows, RowAnimation animation = RowAnimation::automatic);
    int numberOfSections();
    int numberOfRowsInSection(int section);
    std::vector<IndexPath> indexPathsForVisibleRows() { return shownPaths(); }
    TableViewCell* cellForRow(IndexPath indexPath) { return shownCell(indexPath); }
    std::optional<Rect> rectForRow(IndexPath indexPath);
    // Where a section's header and footer lie (zero height when it has none).
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    // The header view of a visible section (a label for a titled section).
    View* headerViewForSection(int section);
    void scrollToRow(IndexPath indexPath, bool animated);

    void selectRow(IndexPath indexPath, bool animated = false);
    void deselectRow(IndexPath indexPath, bool animated = false);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    // Deselects the selected row, if any (a screen that shows again after its row opened another).
    void deselectSelectedRow(bool animated = false);
    // What a click on the row does: select it and tell the delegate.
    void touchRow(IndexPath indexPath);

    bool isEditing() const { return editing_; }
    // Ending editing also closes revealed swipe actions.
    void setEditing(bool editing, bool animated = false);
    // The row's swipe actions as titles: the trailing configuration when the delegate gives
    // one, else the row actions; none for a row the data source does not let edit.
    std::vector<std::string> swipeActionTitles(IndexPath indexPath);
    // Runs a row's swipe action, as choosing it after a swipe does; false when there is none.
    bool performSwipeAction(IndexPath indexPath, const std::string& title);
    // A screen reader offers a row's swipe actions as actions of the row.
    std::vector<std::string> accessibleItemActions(int index) override;
    // The first row of a section with a title says the title ("Descargado (1)") after its name,
    // after the titles of the empty sections above it (the first row after its header's line);
    // the last row those of the empty sections below it.
    // A list; its header view's texts (the account's line above its rows) are its description.
    void describeForAccessibility(AccessibleInfo& info) const override;
    AccessibleInfo accessibleItem(int index) override;
    bool performAccessibleItemAction(int index, const std::string& title) override;
    // Reveals a row's swipe actions beside it, as a swipe does: one button per action in its
    // colour, with its image and title. False when the row has none.
    bool revealSwipeActions(IndexPath indexPath);
    void hideSwipeActions();
    // The revealed actions (for tests and for reading the screen), or null.
    View* swipeActionsView() const { return swipeView_; }
    std::optional<IndexPath> swipedRow() const { return swiped_; }

    std::size_t createdCellCount() const { return reuse_.createdCount(); }

    void layoutSubviews() override;

protected:
    void didScroll() override;
    void mousePressEvent(QMouseEvent* event) override;
    // Escape hides revealed swipe actions (the table takes the keyboard focus when it reveals
    // them); other keys go on to the views around it.
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void touchesCancelled() override;
    void ensureLayout() override;
    std::optional<Rect> itemRect(IndexPath path) override { return rectForRow(path); }
    std::optional<IndexPath> itemAfterStep(IndexPath from, ItemStep step) override;
    void clickItem(IndexPath path) override { touchRow(path); }
    int sectionCount() override { return numberOfSections(); }
    int itemCount(int section) override { return numberOfRowsInSection(section); }

private:
    // The titles of the sections from `first` to `last`, joined as they are said.
    std::string sectionTitles(int first, int last);
    // The texts of the header view, joined as they are said.
    std::string headerText() const;
    struct Entry {
        double top;
        double height;
        int section;
        int row;  // kHeader or kFooter for the section's header and footer
    };
    static constexpr int kHeader = -1;
    static constexpr int kFooter = -2;
    struct PendingUpdates {
        std::vector<int> oldCounts;
        std::set<IndexPath> deleted;
        std::set<IndexPath> inserted;
        std::set<IndexPath> reloaded;
        RowAnimation animation = RowAnimation::none;
    };
    void computeLayout();
    void updateVisible();
    void applyUpdates(PendingUpdates updates);
    void placeBackgroundView();
    void showSupplementaryViews(const std::set<std::pair<int, int>>& wanted);

    Style style_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    double rowHeight_ = theme::size(theme::tableRowHeight);
    double headerHeight_ = theme::size(theme::tableHeaderHeight);
    bool allowsSelection_ = true;
    bool editing_ = false;
    QPointer<View> headerView_;
    QPointer<View> footerView_;
    QPointer<View> backgroundView_;
    QPointer<View> swipeView_;
    std::optional<IndexPath> swiped_;
    SeparatorStyle separatorStyle_ = SeparatorStyle::singleLine;
    std::optional<PendingUpdates> pending_;
    int updateDepth_ = 0;
    std::optional<Point> dragStart_;
    std::vector<Entry> entries_;
    std::map<std::pair<int, int>, std::size_t> rowIndex_;  // (section, row) -> entry
    std::vector<int> rowCounts_;
    std::map<std::pair<int, int>, QPointer<View>> headers_;  // (section, kHeader or kFooter)
    bool dirty_ = true;
    bool updating_ = false;
    double laidOutWidth_ = -1;
};


}  // namespace ui
