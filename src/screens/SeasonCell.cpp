/*
 * Lays out a season cell: the image on top, a 26-high "T<number>" label under it, and a 3-high
 * accent bar along the bottom that shows only while selected. configure resets a reused cell
 * before filling it. setSelected swaps the label colour and the bar's visibility.
 */
#include "screens/SeasonCell.h"

#include "model/Temporada.h"
#include "platform/net/http/UrlEncoding.h"
#include "platform/ui/controls/ImageLoader.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"

#include <algorithm>

SeasonCell::SeasonCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
    seasonImage = contentView()->addSubview(std::make_unique<ui::ImageView>());
    seasonImage->setContentMode(ui::ContentMode::scaleAspectFill);
    seasonImage->setClipsToBounds(true);
    seasonLabel = contentView()->addSubview(std::make_unique<ui::Label>());
    seasonLabel->setFont(ui::theme::font(ui::theme::sectionHeader));
    seasonLabel->setTextColor(ui::theme::color(ui::theme::primaryText));
    seasonLabel->setTextAlignment(ui::TextAlignment::center);
    selectionBar_ = contentView()->addSubview(std::make_unique<ui::View>());
    selectionBar_->setBackgroundColor(ui::theme::color(ui::theme::accent));
    selectionBar_->setHidden(true);
}

void SeasonCell::configure(const std::shared_ptr<Temporada>& season) {
    // A pending load of the previous season's image must not land here.
    ui::ImageLoader::shared().cancel(*seasonImage);
    // Clears the old picture, so a reused cell never keeps the previous season's image while the
    // new one loads or when the new season has no address.
    seasonImage->setImage(QImage());
    const std::string address = season ? season->imagen() : std::string();
    // Only an address that parses is handed to the loader; a null season gives an empty address
    // and leaves the image blank.
    if (net::parseUrl(address)) ui::ImageLoader::shared().setImage(*seasonImage, address);
    seasonLabel->setText(season ? std::string("T").append(std::to_string(season->numero())) : std::string());
    // "T1" on screen; a screen reader says the word.
    seasonLabel->setAccessibilityLabel(season ? "Temporada " + std::to_string(season->numero()) : std::string());
}

void SeasonCell::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    seasonLabel->setTextColor(ui::theme::color(selected ? ui::theme::accent : ui::theme::primaryText));
    selectionBar_->setHidden(!selected);
}

void SeasonCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    const double labelHeight = 26;
    // Clamped at zero, so a cell shorter than the label gets a zero-high image rather than a
    // negative one; a 200-high cell gets a 174-high image.
    seasonImage->setFrame(ui::Rect(0, 0, bounds.width(), std::max(0.0, bounds.height() - labelHeight)));
    seasonLabel->setFrame(ui::Rect(0, bounds.height() - labelHeight, bounds.width(), labelHeight));
    // The bar lies over the label's bottom 3 points.
    selectionBar_->setFrame(ui::Rect(0, bounds.height() - 3, bounds.width(), 3));
}
