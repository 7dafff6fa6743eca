/*
 * Builds the row's three labels and its seen button once, fills them for each episode in
 * configure, and places them by hand in layoutSubviews. configure sets the texts at once but
 * leaves the button's image and dimming to a later turn of the main queue, holding the button only
 * weakly.
 */
#include "screens/CapitulosCell.h"

#include "model/Capitulo.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"
#include "screens/LinkCountText.h"
#include "screens/SeenImages.h"
#include "screens/ThemedViews.h"

#include <algorithm>

CapitulosCell::CapitulosCell() : ui::TableViewCell(Style::defaultStyle, reuseIdentifier) {
    capituloTitle = contentView()->addSubview(makeThemedLabel(ui::theme::sectionHeader, ui::theme::primaryText));
    numeroDeEnlaces = contentView()->addSubview(makeThemedLabel(ui::theme::cellDetail, ui::theme::accent));
    status = contentView()->addSubview(makeThemedLabel(ui::theme::cellDetail, ui::theme::secondaryText));
    statusImage = contentView()->addSubview(std::make_unique<ui::Button>());
}

void CapitulosCell::configure(const std::shared_ptr<Capitulo>& episode, bool marksKnown) {
    capituloGlobal = episode;
    capituloTitle->setText(episode ? episode->nombre() : std::string());
    numeroDeEnlaces->setText(episode ? linkCountText(episode->numeroEnlaces(), true) : std::string());
    const bool seen = episode && episode->visto();
    // A null episode counts as known. So with marksKnown false, a stored unseen episode gives seen
    // false and known false: the status reads kUnknownSeenText, and the image is "unseen" at alpha
    // 0.35.
    const bool known = seen || marksKnown || !episode;
    status->setText(seen ? "Visto" : known ? "No visto" : kUnknownSeenText);
    // The queued block checks this QPointer copy, so it does nothing if the button was deleted
    // before the block ran.
    QPointer<ui::Button> button = statusImage;
    dispatch::main().async([button, seen, known] {
        if (!button) return;
        button->setImage(ui::imageNamed(seen ? "seen" : "unseen"));
        button->setAlpha(known ? 1.0 : 0.35);
    });
}

void CapitulosCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    const double side = 44;
    // The text column starts 15 points in and leaves room for the 44-point button and margins. On
    // a 300-point row that gives 300-15-44-30=211; narrower rows clamp at 0.
    const double textWidth = std::max(0.0, bounds.width() - 15 - side - 30);
    capituloTitle->setFrame(ui::Rect(15, 12, textWidth, 24));
    numeroDeEnlaces->setFrame(ui::Rect(15, 40, textWidth, 18));
    status->setFrame(ui::Rect(15, 62, textWidth, 18));
    statusImage->setFrame(ui::Rect(bounds.width() - side - 15, (bounds.height() - side) / 2, side, side));
}
