#include "screens/MediaCollectionViewCell.h"

#include "screens/ShownTitles.h"

#include "model/Media.h"
#include "platform/net/http/UrlEncoding.h"
#include "platform/ui/controls/ImageLoader.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

// The poster keeps the 2:3 shape of the site's posters; the texts share what is left.
constexpr double kPosterAspect = 1.5;
constexpr double kGap = 3;

}  // namespace

MediaCollectionViewCell::MediaCollectionViewCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
    ui::View* content = contentView();
    bgImage = content->addSubview(std::make_unique<ui::ImageView>());
    bgImage->setContentMode(ui::ContentMode::scaleAspectFill);
    bgImage->setBackgroundColor(ui::theme::color(ui::theme::posterBackground));

    title = content->addSubview(std::make_unique<ui::Label>());
    title->setFont(ui::theme::font(ui::theme::gridTitle));
    title->setTextColor(ui::theme::color(ui::theme::primaryText));
    title->setNumberOfLines(2);

    rating = content->addSubview(std::make_unique<ui::Label>());
    rating->setFont(ui::theme::font(ui::theme::gridDetail));
    rating->setTextColor(ui::theme::color(ui::theme::accent));

    year = content->addSubview(std::make_unique<ui::Label>());
    year->setFont(ui::theme::font(ui::theme::gridDetail));
    year->setTextColor(ui::theme::color(ui::theme::secondaryText));
    year->setTextAlignment(ui::TextAlignment::right);
}

void MediaCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    const double detail = 16;
    // The title shows whole lines only: as many as its room holds, up to two, and always one
    // (the small cells of a short window give the poster's foot to it), so a line is never cut
    // through its accents.
    const double line = std::ceil(QFontMetricsF(title->font()).lineSpacing());
    const double poster = std::max(0.0, std::min({width * kPosterAspect, height, height - detail - kGap - line}));
    bgImage->setFrame(ui::Rect(0, 0, width, poster));
    const double titleTop = poster + kGap;
    const double titleHeight = std::max(0.0, height - titleTop - detail);
    title->setNumberOfLines(titleHeight >= 2 * line ? 2 : 1);
    title->setFrame(ui::Rect(0, titleTop, width, titleHeight));
    rating->setFrame(ui::Rect(0, height - detail, width / 2, detail));
    year->setFrame(ui::Rect(width / 2, height - detail, width / 2, detail));
}

void MediaCollectionViewCell::configure(const Media& media) { configure(shownTitle(media)); }

void MediaCollectionViewCell::configure(const ShownTitle& shown) {
    bgImage->setClipsToBounds(true);
    bgImage->layer().setCornerRadius(5);
    bgImage->setImage(QImage());

    title->setText(shown.title);
    rating->setText(shown.rating);
    year->setText(shown.year);

    const std::string& poster = shown.poster;
    if (net::parseUrl(poster)) {
        ui::ImageLoadOptions options;
        options.showActivityIndicator = true;
        ui::ImageLoader::shared().setImage(*bgImage, poster, options);
    } else {
        // No request for this title: an earlier title's download still on its way must not
        // land on the reused view.
        ui::ImageLoader::shared().cancel(*bgImage);
    }
}
