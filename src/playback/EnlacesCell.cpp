/*
 * Builds and fills the row of one link: two flag image slots on the left, two two-line quality
 * labels in the middle and a host image on the right. The constructor adds the views once to the
 * content view. configure sets their text, images and accessibility names through the linkrow
 * helpers, and layoutSubviews places them from the row's current width, stacking the flags when
 * the row is narrow.
 */
#include "playback/EnlacesCell.h"

#include "platform/foundation/Log.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"
#include "playback/LinkRowImages.h"

#include <algorithm>

namespace {

// All sizes are in points; the layout derives every frame from these and from the content view's
// bounds.
constexpr double kMargin = 12;
constexpr double kFlagWidth = 42;
constexpr double kFlagHeight = 28;
constexpr double kFlagGap = 6;
constexpr double kHostWidth = 100;
constexpr double kNarrowHostWidth = 88;
constexpr double kHostHeight = 24;
// The room each quality text needs for its usual values ("HD 1080", "Excelente") whole.
constexpr double kQualityWidth = 70;

// Aspect-fit scaling keeps each picture's proportions inside the fixed frames set in
// layoutSubviews.
std::unique_ptr<ui::ImageView> imageSlot() {
    auto view = std::make_unique<ui::ImageView>();
    view->setContentMode(ui::ContentMode::scaleAspectFit);
    return view;
}

std::unique_ptr<ui::Label> qualityLabel() {
    auto label = std::make_unique<ui::Label>();
    // Two lines: the heading "Video" or "Audio" on the first, the value from configure on the
    // second.
    label->setNumberOfLines(2);
    label->setFont(ui::systemFont(13));
    label->setTextColor(ui::theme::color(ui::theme::primaryText));
    return label;
}

}  // namespace

EnlacesCell::EnlacesCell() : ui::TableViewCell(Style::defaultStyle, reuseIdentifier) {
    setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    // The cell's default label is hidden so that only the subviews added here show.
    if (textLabel()) textLabel()->setHidden(true);
    languageOutlet = contentView()->addSubview(imageSlot());
    subtitleOutletImage = contentView()->addSubview(imageSlot());
    calidadVideo = contentView()->addSubview(qualityLabel());
    calidadAudio = contentView()->addSubview(qualityLabel());
    sourceImage = contentView()->addSubview(imageSlot());
}

void EnlacesCell::configure(const std::string& idioma, const std::string& subtitulos, const std::string& calidad,
                            const std::string& sonido, const std::string& host) {
    if (calidadVideo) calidadVideo->setText("Video\n" + calidad);
    if (calidadAudio) calidadAudio->setText("Audio\n" + sonido);
    console::debug("###IDIOMA " + linkrow::lowercased(idioma));
    if (languageOutlet) languageOutlet->setImage(linkrow::bundledImage(linkrow::languageImageName(idioma)));
    if (subtitleOutletImage) subtitleOutletImage->setImage(linkrow::bundledImage(linkrow::subtitleImageName(subtitulos)));
    if (sourceImage) sourceImage->setImage(linkrow::bundledImage(linkrow::hostImageName(host)));
    // The pictures say the languages and the host: a screen reader reads them in the row's name.
    if (languageOutlet) languageOutlet->setAccessibilityLabel(idioma.empty() ? std::string() : "Idioma: " + linkrow::languageWords(idioma));
    if (subtitleOutletImage)
        subtitleOutletImage->setAccessibilityLabel(subtitulos.empty() ? "Sin subt\u00edtulos" : "Subt\u00edtulos: " + linkrow::languageWords(subtitulos));
    if (sourceImage) sourceImage->setAccessibilityLabel(host.empty() ? std::string() : "Servidor: " + host);
}

void EnlacesCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect area = contentView()->bounds();
    // The flags side by side, or, when that leaves the quality texts too little room (a window
    // under about 375 points), one above the other with a narrower host image: every view
    // stays inside the row from 320 points up.
    const double wideTextLeft = kMargin + 2 * kFlagWidth + kFlagGap + 12;
    const double wideHostLeft = area.width() - kMargin - kHostWidth;
    // With wideTextLeft = 12+84+6+12 = 114, a width of 375 gives a host left of 263 and
    // (263-114-8)/2 = 70.5, so the flags sit side by side. At 373 the same sum gives 69.5, so the
    // flags stack. At 320 the row stacks: text at 66, host at 220, each text 73 wide.
    const bool sideBySide = (wideHostLeft - wideTextLeft - 8) / 2 >= kQualityWidth;
    const double hostWidth = sideBySide ? kHostWidth : kNarrowHostWidth;
    if (sideBySide) {
        const double flagTop = (area.height() - kFlagHeight) / 2;
        if (languageOutlet) languageOutlet->setFrame(ui::Rect(kMargin, flagTop, kFlagWidth, kFlagHeight));
        if (subtitleOutletImage)
            subtitleOutletImage->setFrame(ui::Rect(kMargin + kFlagWidth + kFlagGap, flagTop, kFlagWidth, kFlagHeight));
    } else {
        // Stacked flags take 2*28+6 = 62 points, starting at 5 in a 72-point row. The max keeps
        // them from starting above the top of a shorter row.
        const double flagTop = std::max(0.0, (area.height() - 2 * kFlagHeight - kFlagGap) / 2);
        if (languageOutlet) languageOutlet->setFrame(ui::Rect(kMargin, flagTop, kFlagWidth, kFlagHeight));
        if (subtitleOutletImage)
            subtitleOutletImage->setFrame(ui::Rect(kMargin, flagTop + kFlagHeight + kFlagGap, kFlagWidth, kFlagHeight));
    }
    const double textLeft = sideBySide ? wideTextLeft : kMargin + kFlagWidth + 12;
    // The max and the zero clamp keep the host image from starting left of the texts, and the
    // widths from going negative, on very narrow rows.
    const double hostLeft = std::max(textLeft, area.width() - kMargin - hostWidth);
    const double textWidth = std::max(0.0, (hostLeft - textLeft - 8) / 2);
    if (calidadVideo) calidadVideo->setFrame(ui::Rect(textLeft, 0, textWidth, area.height()));
    // The texts together take 2*textWidth+4, so the audio label ends 4 points before the host
    // image.
    if (calidadAudio) calidadAudio->setFrame(ui::Rect(textLeft + textWidth + 4, 0, textWidth, area.height()));
    if (sourceImage) sourceImage->setFrame(ui::Rect(hostLeft, (area.height() - kHostHeight) / 2, hostWidth, kHostHeight));
}
