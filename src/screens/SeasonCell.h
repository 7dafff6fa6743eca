#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <QPointer>

#include <memory>

class Temporada;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A season in the episodes screen's strip: its image and "T" with its number. The selected
// season's number is in the accent colour, over an accent bar.
class SeasonCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr const char* reuseIdentifier = "SeasonCell";

    explicit SeasonCell(const ui::Rect& frame = {});

    QPointer<ui::ImageView> seasonImage;
    QPointer<ui::Label> seasonLabel;

    void configure(const std::shared_ptr<Temporada>& season);
    void setSelected(bool selected) override;
    void layoutSubviews() override;

private:
    QPointer<ui::View> selectionBar_;
};
