/*
 * Shows one episode in a reusable grid cell and lets the user play, download or toggle its seen
 * mark. Play and download hand the cell's episode to the screen in `containerController` as its
 * `actualChapter` before opening the audio sheet, so that pointer must be set before `configure`.
 * The seen toggle is optimistic: the request goes to the site, then the stored flag and the toggle
 * change at once. If the site reports failure, `putBackSeen` reverts the stored flag by id, and
 * the toggle is redrawn only while the cell still shows that id.
 */
#include "screens/ChapterCell.h"

#include "model/Capitulo.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/foundation/Log.h"
#include "platform/net/http/UrlEncoding.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/controls/ImageLoader.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"
#include "screens/AudioLanguageSheet.h"
#include "screens/ChapterView.h"
#include "screens/DetailsAlerts.h"
#include "screens/DetailsViewController.h"
#include "screens/LinkCountText.h"
#include "screens/SeenImages.h"
#include "screens/ThemedViews.h"
#include "site/Account.h"
#include "site/Scrapper.h"
#include "support/ErrorAlert.h"

#include <algorithm>

namespace {

// Stores the seen flag on the stored episode, resolved by key in a handle of this thread.
void storeSeen(const std::shared_ptr<Capitulo>& episode, bool seen) {
    // An unmanaged (standalone) episode has no stored copy, so only the displayed state changes
    // for it.
    if (!episode || !episode->isManaged()) return;
    // The reference carries the stored object across database handles; resolving it in the handle
    // opened here gives this thread's copy of the same record.
    db::ThreadSafeReference<Capitulo> reference(episode);
    auto database = db::Database::open();
    if (!database) return;
    auto stored = database->resolve(reference);
    // A record that no longer resolves is skipped silently; only a failed write is logged.
    if (stored && !database->write([&] { stored->setVisto(seen); })) console::line("the seen mark could not be stored");
}

// After a mark the site did not take: the stored flag goes back unless something has changed
// it since; gives the flag as it is now stored (`fallback` when the episode is not stored).
bool putBackSeen(const std::string& id, bool attempted, bool fallback) {
    // Looked up by id in a fresh handle, since the callback may run long after the tap, when the
    // cell may show another episode.
    auto database = db::Database::open();
    if (!database) return fallback;
    auto stored = database->object<Capitulo>(id);
    if (!stored) return fallback;
    // Example: attempted seen and stored seen, so it is written unseen and false is returned. If
    // stored is already unseen, it is left alone and false is returned too.
    if (stored->visto() == attempted && !database->write([&] { stored->setVisto(!attempted); }))
        console::line("the local seen mark could not be undone");
    // Read after the write, so a failed write returns the flag unchanged.
    return stored->visto();
}

}  // namespace

// Every subview is created once here; `layoutSubviews` only sets their frames.
ChapterCell::ChapterCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
    setBackgroundColor(ui::theme::color(ui::theme::seasonsBackground));
    seenBackground = contentView()->addSubview(std::make_unique<ui::View>());
    QColor tint = ui::theme::color(ui::theme::accent);
    // The seen background is the accent colour at 18% opacity, hidden until `showSeen` reveals it.
    tint.setAlphaF(0.18f);
    seenBackground->setBackgroundColor(tint);
    seenBackground->setHidden(true);

    chapterImage = contentView()->addSubview(std::make_unique<ui::ImageView>());
    chapterImage->setContentMode(ui::ContentMode::scaleAspectFill);
    chapterImage->setClipsToBounds(true);
    name = contentView()->addSubview(makeThemedLabel(ui::theme::cellTitle, ui::theme::primaryText));
    sinopsis = contentView()->addSubview(makeThemedLabel(ui::theme::cellDetail, ui::theme::secondaryText, 3));
    links = contentView()->addSubview(makeThemedLabel(ui::theme::cellDetail, ui::theme::accent));
    aired = contentView()->addSubview(makeThemedLabel(ui::theme::cellDetail, ui::theme::secondaryText));

    play = contentView()->addSubview(makeAccentButton("Ver"));
    // The targets capture the cell itself; each action reads the cell's episode and screen at tap
    // time, not at construction.
    play->addTarget([this](ui::Control&) { playAction(); }, ui::ControlEvent::touchUpInside);
    download = contentView()->addSubview(makeAccentButton("Descargar"));
    download->addTarget([this](ui::Control&) { downloadAction(); }, ui::ControlEvent::touchUpInside);
    seenUnseen = contentView()->addSubview(std::make_unique<ui::Button>());
    seenUnseen->addTarget([this](ui::Control&) { changeStatus(); }, ui::ControlEvent::touchUpInside);
}

void ChapterCell::configure(const std::shared_ptr<Capitulo>& episode, bool marksKnown) {
    // A pending load of the previous episode's image must not land here.
    ui::ImageLoader::shared().cancel(*chapterImage);
    // Emptied at once so a reused cell does not show the previous episode's picture while the new
    // one loads.
    chapterImage->setImage(QImage());
    capituloGlobal = episode;
    if (!episode) {
        // A null episode blanks every text and shows the toggle as unseen and known.
        for (ui::Label* label : {name.data(), sinopsis.data(), links.data(), aired.data()}) label->setText({});
        showSeen(false);
        return;
    }
    // Only a URL that parses is handed to the loader; otherwise the image stays empty.
    if (net::parseUrl(episode->image())) ui::ImageLoader::shared().setImage(*chapterImage, episode->image());
    // Example: episode 3 named "Piloto" gives "E3 - Piloto".
    name->setText(std::string("E").append(std::to_string(episode->capitulo())).append(" - ").append(episode->nombre()));
    sinopsis->setText(episode->sinopsis());
    links->setText(linkCountText(episode->numeroEnlaces()));
    aired->setText("Emisi\u00f3n: " + episode->fecha());
    // A stored seen mark is always known. An unseen one is known only with `marksKnown`: false and
    // false give a dimmed unseen toggle.
    showSeen(episode->visto(), marksKnown || episode->visto());
}

void ChapterCell::showSeen(bool seen, bool known) {
    seenBackground->setHidden(!seen);
    seenUnseen->setImage(ui::imageNamed(seen ? "seen" : "unseen"));
    // A mark not read for this account is not "not seen": the toggle is dimmed and says so.
    seenUnseen->setAlpha(known ? 1.0 : 0.35);
    seenUnseen->setAccessibilityLabel(known ? std::string() : std::string(kUnknownSeenText));
}

void ChapterCell::playAction() {
    // The screen pointer is guarded; once the screen is gone, a tap does nothing.
    ChapterView* screen = containerController;
    if (!screen) return;
    screen->actualChapter = capituloGlobal;
    showAudioLanguageSheet(*screen, OneClickAction::play);
}

void ChapterCell::downloadAction() {
    ChapterView* screen = containerController;
    if (!screen) return;
    screen->actualChapter = capituloGlobal;
    showAudioLanguageSheet(*screen, OneClickAction::download);
}

void ChapterCell::changeStatus() {
    if (DetailsViewController::isGuest()) {
        details::showGuestMarkAlert();
        return;
    }
    // A local copy keeps the episode alive for this call even if the cell is reconfigured
    // meanwhile.
    auto episode = capituloGlobal;
    if (!episode) return;
    // Read anew: two taps in a row mark and then unmark.
    const bool seen = !episode->visto();
    const std::string id = episode->id();
    QPointer<ChapterCell> weak(this);
    // The session in force at the tap, compared in the callback against the one then current.
    const site::SessionNumber session = site::Account::shared().session();
    // The callback captures only the id, the attempted mark, the session and a guarded pointer,
    // never the cell's episode object.
    Scrapper::shared().setEpisodeStatus(id, seen ? "seen" : "unseen", [weak, id, seen, session](bool failed) {
        // The mark of a session that has ended: its account's marks are gone, nothing to put back.
        if (!site::Account::shared().isCurrent(session)) return;
        if (!failed) {
            console::debug(seen ? "Actualizado a visto" : "Actualizado a no visto");
            return;
        }
        // The fallback is the pre-tap state, shown when the episode is no longer stored.
        const bool now = putBackSeen(id, seen, !seen);
        // Only while the cell still shows that episode: a reused cell shows another one.
        if (weak && weak->capituloGlobal && weak->capituloGlobal->id() == id) weak->showSeen(now);
        showErrorAlert();
    });
    // The local store and the toggle change right after the request is sent, without waiting for
    // its answer.
    storeSeen(episode, seen);
    showSeen(seen);
}

void ChapterCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    const double w = bounds.width();
    // The text column starts after the 8-point margin, the 120-point image and another 8 points.
    // At width 355 the text is 211 wide, the air date 127, the toggle spans 303–343, download
    // 213–299 and play 155–209.
    const double textX = 136;
    const double textWidth = std::max(0.0, w - textX - 8);
    seenBackground->setFrame(bounds);
    chapterImage->setFrame(ui::Rect(8, 8, 120, 90));
    name->setFrame(ui::Rect(textX, 8, textWidth, 20));
    sinopsis->setFrame(ui::Rect(textX, 30, textWidth, 48));
    links->setFrame(ui::Rect(textX, 80, textWidth, 18));
    aired->setFrame(ui::Rect(8, 112, std::max(0.0, w - 8 - 220), 24));
    seenUnseen->setFrame(ui::Rect(w - 52, 104, 40, 40));
    download->setFrame(ui::Rect(w - 142, 108, 86, 32));
    play->setFrame(ui::Rect(w - 200, 108, 54, 32));
}
