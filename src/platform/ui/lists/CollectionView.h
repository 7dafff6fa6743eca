#pragma once

#include "platform/ui/lists/ItemListView.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

class CollectionView;

// A cell of a grid; subclasses put their views into contentView().
class CollectionViewCell : public View {
    Q_OBJECT
public:
    explicit CollectionViewCell(const Rect& frame = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    View* contentView() const { return content_; }
    // Called before the cell is handed out again for another item.
    virtual void prepareForReuse() {}
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    void layoutSubviews() override;

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;

private:
    std::string reuseIdentifier_;
    View* content_ = nullptr;
    bool selected_ = false;
    bool highlighted_ = false;
};

enum class ScrollDirection { vertical, horizontal };

// Item placement: items flow along rows (vertical scrolling) or columns (horizontal).
struct FlowLayout {
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    ScrollDirection scrollDirection = ScrollDirection::vertical;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView& collectionView, int section) = 0;
    // Dequeue a cell from the collection view, fill it, return it.
    virtual CollectionViewCell* cellForItemAt(CollectionView& collectionView, IndexPath indexPath) = 0;
};

class CollectionViewDelegate {
public:
    virtual ~CollectionViewDelegate() = default;
    virtual void didSelectItemAt(CollectionView&, IndexPath) {}
    virtual void didDeselectItemAt(CollectionView&, IndexPath) {}
    // The item's size; none means the layout's itemSize.
    virtual std::optional<Size> sizeForItemAt(CollectionView&, const FlowLayout&, IndexPath) { return std::nullopt; }
    // A cell is about to show: it was just filled for the item and enters the visible area
    // (after a scroll or a reload). Called once per appearance, not again while it stays.
    virtual void willDisplayCell(CollectionView&, CollectionViewCell&, IndexPath) {}
    virtual void scrollViewDidScroll(ScrollView&) {}
};

enum class ScrollPosition { top, centeredVertically, bottom, left, centeredHorizontally, right };

// A grid with cells reused by identifier. Only the items in (or next to) the visible area
// have cells: the layout is plain geometry for every item, the cells are asked for as they
// scroll into view and given back to the reuse pool as they leave it. reloadData takes
// effect at the next layout pass (or at once when something asks for cells). A new size keeps
// the items at the top of the visible area there (fewer columns make the grid taller, and the
// same pixel offset would show other items). Selection, clicks and keys: `ItemListView`.
class CollectionView : public ItemListView<CollectionViewCell> {
    Q_OBJECT
public:
    explicit CollectionView(const Rect& frame = {}, FlowLayout layout = {});

    const FlowLayout& layout() const { return layout_; }
    void setLayout(FlowLayout layout);
    void setDataSource(CollectionViewDataSource* dataSource);
    void setDelegate(CollectionViewDelegate* delegate) { delegate_ = delegate; }
    CollectionViewDataSource* dataSource() const { return dataSource_; }
    CollectionViewDelegate* delegate() const { return delegate_; }

    void registerCell(const std::string& identifier, CellReuse<CollectionViewCell>::Factory factory);
    template <class T>
    void registerClass(const std::string& identifier) {
        registerCell(identifier, [] { return std::make_unique<T>(); });
    }
    CollectionViewCell* dequeueReusableCell(const std::string& identifier, IndexPath indexPath);
    template <class T>
    T* dequeue(const std::string& identifier, IndexPath indexPath) {
        return dynamic_cast<T*>(dequeueReusableCell(identifier, indexPath));
    }

    void reloadData();
    // Items were added at the end of the last section and nothing else changed (a next page of
    // a catalogue): only the new ones (and the last line they may join) are laid out, and the
    // cells shown stay as they are. A layout not made yet, another size or fewer items than
    // laid out make it a reloadData.
    void appendedItems();
    int numberOfSections();
    int numberOfItemsInSection(int section);
    std::vector<IndexPath> indexPathsForVisibleItems() { return shownPaths(); }
    // The cell of a visible item; null otherwise.
    CollectionViewCell* cellForItem(IndexPath indexPath) { return shownCell(indexPath); }
    std::optional<Rect> frameForItem(IndexPath indexPath);
    void scrollToItem(IndexPath indexPath, ScrollPosition position, bool animated);

    void selectItem(IndexPath indexPath);
    void deselectItem(IndexPath indexPath);
    std::vector<IndexPath> indexPathsForSelectedItems() const { return selection_.selected(); }
    // What a click on the item does: select it and tell the delegate.
    void touchItem(IndexPath indexPath);

    // Cells made so far (the rest were reused).
    std::size_t createdCellCount() const { return reuse_.createdCount(); }

    void layoutSubviews() override;

protected:
    void didScroll() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void touchesCancelled() override { selection_.cancelPress(); }
    void ensureLayout() override;
    std::optional<Rect> itemRect(IndexPath path) override { return frameForItem(path); }
    std::optional<IndexPath> edgeItemNearest(double x, bool top) override;
    std::optional<IndexPath> itemAfterStep(IndexPath from, ItemStep step) override;
    void clickItem(IndexPath path) override { touchItem(path); }
    int sectionCount() override { return numberOfSections(); }
    int itemCount(int section) override { return numberOfItemsInSection(section); }
    bool listsVertically() const override { return layout_.scrollDirection == ScrollDirection::vertical; }

private:
    struct Line {
        double start;  // along the scroll axis
        double end;
        int section;
        int first;
        int last;  // inclusive
    };
    // The item at the top of the visible area (the first of its line) and how far the
    // visible area starts into its line; kept in view when a new size lays the items out again.
    struct Anchor {
        IndexPath item;
        double into;
    };
    std::optional<Anchor> topAnchor() const;
    void keepAnchorInView(const Anchor& anchor);
    void computeLayout();
    // Lays out the items of section `section` from `first` (the first item of a line that starts
    // at `lineStart` along the scroll axis) to `count`, adding their frames and lines; gives where
    // the section's items end along the scroll axis. Widens maxAcross_.
    double layOutItems(int section, int first, int count, double lineStart);
    // The content size, from where the last section ends along the scroll axis.
    void setLaidOutContentSize(double along);
    void updateVisibleCells();
    // The index of the line that holds the item, in lines_.
    std::optional<std::size_t> lineOf(IndexPath path) const;

    FlowLayout layout_;
    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegate* delegate_ = nullptr;
    std::vector<std::vector<Rect>> frames_;  // per section, per item
    std::vector<Line> lines_;
    bool dirty_ = true;
    bool updating_ = false;
    Size laidOutFor_;
    // How far across the scroll axis the items reach.
    double maxAcross_ = 0;
};

}  // namespace ui
