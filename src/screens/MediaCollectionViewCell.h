#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <memory>

class Media;
struct ShownTitle;

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// The grid cell of one catalogue title: its poster with the title, the rating and the year
// under it. The catalogue tab and the lists screen fill it with configure(); the poster is
// left to the image loader. The cell keeps no reference to the title it shows.
class MediaCollectionViewCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit MediaCollectionViewCell(const ui::Rect& frame = {});

    // Main thread, with a title of the main thread's handle.
    void configure(const Media& media);
    // The same from what was read of a title before (screens/ShownTitles.h): no store read.
    void configure(const ShownTitle& shown);

    void layoutSubviews() override;

    // Owned by the cell's content view.
    ui::ImageView* bgImage = nullptr;
    ui::Label* title = nullptr;
    ui::Label* rating = nullptr;
    ui::Label* year = nullptr;
};
