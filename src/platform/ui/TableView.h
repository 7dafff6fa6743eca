#pragma once

#include "platform/ui/CellReuse.h"
#include "platform/ui/Theme.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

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
};

class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRowAt(TableView&, IndexPath) {}
    virtual void didDeselectRowAt(TableView&, IndexPath) {}
    // The row's height; none means the table's rowHeight.
    virtual std::optional<double> heightForRowAt(TableView&, IndexPath) { return std::nullopt; }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int) { return std::nullopt; }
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

// A list of rows in sections, with cells reused by identifier and asked for only while their
// row is visible. A right click (or the test call) on a row offers its swipe actions.
class TableView : public ScrollView {
    Q_OBJECT
public:
    enum class Style { plain, grouped };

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
    template <class T>
    T* dequeue(const std::string& identifier, IndexPath indexPath) {
        return dynamic_cast<T*>(dequeueReusableCell(identifier, indexPath));
    }

    void reloadData();
    void reloadRows(const std::vector<IndexPath>& rows);
    int numberOfSections();
    int numberOfRowsInSection(int section);
    std::vector<TableViewCell*> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    TableViewCell* cellForRow(IndexPath indexPath);
    std::optional<Rect> rectForRow(IndexPath indexPath);
    // The header view of a visible section (a label for a titled section).
    View* headerViewForSection(int section);
    void scrollToRow(IndexPath indexPath, bool animated);

    void selectRow(IndexPath indexPath, bool animated = false);
    void deselectRow(IndexPath indexPath, bool animated = false);
    std::optional<IndexPath> indexPathForSelectedRow() const;
    // What a click on the row does: select it and tell the delegate.
    void touchRow(IndexPath indexPath);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);
    // The row's swipe actions as titles: the trailing configuration when the delegate gives
    // one, else the row actions.
    std::vector<std::string> swipeActionTitles(IndexPath indexPath);
    // Runs a row's swipe action, as choosing it after a swipe does; false when there is none.
    bool performSwipeAction(IndexPath indexPath, const std::string& title);

    std::size_t createdCellCount() const { return reuse_.createdCount(); }

    void layoutSubviews() override;

protected:
    void didScroll() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Entry {
        double top;
        double height;
        int section;
        int row;  // -1 for the section's header
    };
    void ensureLayout();
    void computeLayout();
    void updateVisible();
    std::optional<IndexPath> rowAt(Point contentPoint);

    Style style_;
    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    CellReuse<TableViewCell> reuse_{*this};
    double rowHeight_ = theme::size(theme::tableRowHeight);
    double headerHeight_ = theme::size(theme::tableHeaderHeight);
    bool allowsSelection_ = true;
    bool editing_ = false;
    QPointer<View> headerView_;
    QPointer<View> footerView_;
    std::vector<Entry> entries_;
    std::map<std::pair<int, int>, std::size_t> rowIndex_;  // (section, row) -> entry
    std::vector<int> rowCounts_;
    std::map<int, QPointer<View>> headers_;
    std::optional<IndexPath> selected_;
    bool dirty_ = true;
    bool updating_ = false;
    double laidOutWidth_ = -1;
    std::optional<IndexPath> pressed_;
};


}  // namespace ui
