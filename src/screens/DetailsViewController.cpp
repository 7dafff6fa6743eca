/*
 * Shows one stored title: a cover, its texts, stars the user votes with, a mark button, buttons
 * leading to seasons, links or an outside page, an optional continue-watching button, an
 * expandable synopsis and a horizontal cast strip. loadView builds every view once. layoutContent
 * places them all from the root's size on each layout pass, so every change of text or visibility
 * is followed by a layoutContent call. viewDidLoad fills the views from finalMedia and follows the
 * stored-title notification to refill them. The controller is the cast strip's data source and
 * delegate. Deferred blocks hold a QPointer to the controller and do nothing once it is gone.
 */
#include "screens/DetailsViewController.h"

#include "controls/RatingStarsView.h"
#include "model/Artistas.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controls/ImageLoader.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/LayoutView.h"
#include "platform/ui/controllers/NavigationBar.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/view/ViewAnimationOptions.h"
#include "screens/AudioLanguageSheet.h"
#include "screens/ChapterView.h"
#include "screens/DetailsAlerts.h"
#include "screens/DetailsTexts.h"
#include "screens/ThemedViews.h"
#include "site/Account.h"
#include "site/SeasonsPage.h"
#include "site/StoreChanges.h"
#include "support/ErrorAlert.h"
#include "support/LoadingOverlay.h"

#include <QFontMetricsF>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// The side margin of the texts and buttons.
constexpr double kMargin = 16;
// The cover is as wide as the screen; its height follows the width in the phone's
// proportion (160 points at 375), within these bounds.
constexpr double kCoverMinHeight = 160;
constexpr double kCoverMaxHeight = 300;
// For example, a width of 375 gives 160 and a width of 320 gives 137, raised to 160. A width of
// 800 gives 341, cut to 300.
constexpr double kCoverRatio = 160.0 / 375.0;
// Below the cover the title, its texts and the buttons "Ver" and "Más información" take this
// height: in a short window the cover gives way so that they stay in view, down to
// kCoverShortest.
constexpr double kHeaderBelowCover = 172;
// The cover is the smaller of its width height and the window height less 172, but never under 80.
// A 300-point-high window at width 375 gives a 128-point cover.
constexpr double kCoverShortest = 80;
// The gap between the two buttons "Ver" and "Más información".
constexpr double kButtonGap = 13;
// Beside the stars when they show the user's own vote.
constexpr const char* kOwnVoteText = "Tu voto";
// The synopsis' lines until "Ver más".
constexpr int kShortSynopsisLines = 4;

// True when `text` needs more lines than the short synopsis shows at that width.
bool needsMoreLines(const ui::Label& label, double width) {
    const QFontMetricsF metrics(label.font());
    const QString text = QString::fromStdString(label.text());
    // The text is measured wrapped in a box far taller than any synopsis. It counts as long when
    // it passes four line spacings, plus half a point of slack for rounding.
    const double height = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
    return height > metrics.lineSpacing() * kShortSynopsisLines + 0.5;
}

}  // namespace

// The 120 by 150 cell holds a 100-point photo at x 10, the name below it at 102 and up to two
// lines of role at 120. This matches the strip's item size.
ArtistaCell::ArtistaCell(const ui::Rect& frame) : ui::CollectionViewCell(frame) {
    bgImage = contentView()->addSubview(std::make_unique<ui::ImageView>(ui::Rect(10, 0, 100, 100)));
    bgImage->setContentMode(ui::ContentMode::scaleAspectFill);
    nombre = contentView()->addSubview(makeThemedLabel(ui::theme::cellTitle, ui::theme::primaryText));
    nombre->setFrame(ui::Rect(0, 102, 120, 18));
    nombre->setTextAlignment(ui::TextAlignment::center);
    interpreta = contentView()->addSubview(makeThemedLabel(ui::theme::cellDetail, ui::theme::secondaryText, 2));
    interpreta->setFrame(ui::Rect(0, 120, 120, 30));
    interpreta->setTextAlignment(ui::TextAlignment::center);
}

DetailsViewController::DetailsViewController() = default;
DetailsViewController::~DetailsViewController() = default;

void DetailsViewController::loadView() {
    // Every layout pass of the root places the views from its width (layoutContent).
    auto root = std::make_unique<ui::LayoutView>([this] { layoutContent(); }, ui::mainScreenBounds());
    root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    auto scroll = std::make_unique<ui::ScrollView>();
    // The scroll view is the content view itself, so the content size set in layoutContent decides
    // how far these subviews scroll.
    ui::View* content = scroll.get();

    bigImage = content->addSubview(std::make_unique<ui::ImageView>());
    bigImage->setContentMode(ui::ContentMode::scaleAspectFill);
    bigImage->setClipsToBounds(true);
    titleOutlet = content->addSubview(makeThemedLabel(ui::theme::sectionHeader, ui::theme::primaryText, 2));
    fechaOutlet = content->addSubview(makeThemedLabel(ui::theme::cellDetail, ui::theme::secondaryText));
    duracionOutlet = content->addSubview(makeThemedLabel(ui::theme::cellDetail, ui::theme::secondaryText));
    duracionOutlet->setTextAlignment(ui::TextAlignment::right);
    generoOutlet = content->addSubview(makeThemedLabel(ui::theme::cellDetail, ui::theme::secondaryText));
    RatingStars = content->addSubview(std::make_unique<RatingStarsView>());
    puntuacionOutlet = content->addSubview(makeThemedLabel(ui::theme::cellTitle, ui::theme::accent));
    markButton = content->addSubview(makeAccentButton("Marcar"));
    markButton->addTarget([this](ui::Control&) { MarkAction(); }, ui::ControlEvent::touchUpInside);
    // What it marks, for a screen reader: the title's state in the user's lists.
    markButton->setAccessibilityLabel("Marcar estado");

    PlayButton = content->addSubview(makeAccentButton("Ver"));
    PlayButton->addTarget([this](ui::Control&) { ShowTemporadasOrEnalcesAction(); }, ui::ControlEvent::touchUpInside);
    moreInfoButton = content->addSubview(makeAccentButton("M\u00e1s informaci\u00f3n"));
    moreInfoButton->addTarget([this](ui::Control&) { MoreInfoButton(); }, ui::ControlEvent::touchUpInside);

    // Below the buttons the views stack up: the continue-watching button takes room only when
    // shown, and the synopsis grows when it is expanded.
    SeguirViendoButton = content->addSubview(makeAccentButton("Seguir viendo\n"));
    SeguirViendoButton->setHidden(true);
    SeguirViendoButton->addTarget([this](ui::Control&) { tappedCurrent(); }, ui::ControlEvent::touchUpInside);

    // The synopsis starts at the short line count; seeMoreAction lifts the limit.
    resumenTextOutlet =
        content->addSubview(makeThemedLabel(ui::theme::body, ui::theme::primaryText, kShortSynopsisLines));
    seeMoreButton = content->addSubview(makeAccentButton("Ver m\u00e1s"));
    seeMoreButton->addTarget([this](ui::Control&) { seeMoreAction(); }, ui::ControlEvent::touchUpInside);

    // The items match ArtistaCell's frame and scroll sideways; layoutContent gives the strip the
    // same 150-point height.
    ui::FlowLayout layout;
    layout.itemSize = ui::Size(120, 150);
    layout.scrollDirection = ui::ScrollDirection::horizontal;
    layout.sectionInset = ui::EdgeInsets(0, 8, 0, 8);
    castStrip = content->addSubview(std::make_unique<ui::CollectionView>(ui::Rect(), layout));
    castStrip->setBackgroundColor(ui::theme::color(ui::theme::clear));
    // This identifier must match the one cellForItemAt dequeues with.
    castStrip->registerClass<ArtistaCell>("Reparto");
    castStrip->setAccessibilityLabel("Reparto");
    castStrip->setDataSource(this);
    castStrip->setDelegate(this);

    // Moving the unique_ptr hands the scroll view to root; content still points at the same
    // object.
    scrollView = root->addSubview(std::move(scroll));
    setView(std::move(root));
    // A first placement from the screen bounds, before any layout pass of root.
    layoutContent();
}

void DetailsViewController::layoutContent() {
    ui::View* root = viewIfLoaded();
    // Called from layout passes and after every fill, so it returns until loadView has made the
    // views.
    if (!root || !scrollView || !resumenTextOutlet || !castStrip) return;
    const double width = root->bounds().width();
    const double inner = std::max(0.0, width - 2 * kMargin);
    scrollView->setFrame(root->bounds());

    // The header: the cover across the whole width, then the texts and controls.
    const double byWidth = std::clamp(std::round(width * kCoverRatio), kCoverMinHeight, kCoverMaxHeight);
    const double cover = std::min(byWidth, std::max(kCoverShortest, root->bounds().height() - kHeaderBelowCover));
    bigImage->setFrame(ui::Rect(0, 0, width, cover));
    titleOutlet->setFrame(ui::Rect(kMargin, cover + 6, inner, 44));
    // For example, width 375 gives inner 343, so date and duration each get 169.5 points, 4 points
    // apart.
    const double half = std::max(0.0, (inner - 4) / 2);
    fechaOutlet->setFrame(ui::Rect(kMargin, cover + 52, half, 18));
    duracionOutlet->setFrame(ui::Rect(width - kMargin - half, cover + 52, half, 18));
    generoOutlet->setFrame(ui::Rect(kMargin, cover + 72, inner, 18));
    // In a narrow window the stars give the text beside them room for "Tu voto".
    const double stars = width < 360 ? 110 : 130;
    RatingStars->setFrame(ui::Rect(kMargin, cover + 98, stars, 26));
    markButton->setFrame(ui::Rect(width - kMargin - 100, cover + 96, 100, 30));
    const double scoreX = kMargin + stars + 6;
    // The score text runs from 6 points past the stars to 4 points before the mark button. At
    // width 375 that is 103 points starting at x 152.
    puntuacionOutlet->setFrame(ui::Rect(scoreX, cover + 100, std::max(0.0, markButton->frame().x() - 4 - scoreX), 22));
    // The two buttons share the width.
    const double button = std::max(0.0, (inner - kButtonGap) / 2);
    PlayButton->setFrame(ui::Rect(kMargin, cover + 132, button, 36));
    moreInfoButton->setFrame(ui::Rect(width - kMargin - button, cover + 132, button, 36));

    // The stacked part.
    double y = cover + 172;
    if (SeguirViendoButton && !SeguirViendoButton->isHidden()) {
        SeguirViendoButton->setFrame(ui::Rect(kMargin, y, inner, 40));
        // The button's 40 points plus a 4-point gap.
        y += 44;
    }
    // "Ver más" only where there is more to see at this width, until it was pressed.
    if (seeMoreButton && !synopsisExpanded_) seeMoreButton->setHidden(!needsMoreLines(*resumenTextOutlet, inner));
    // As many lines as the label allows (all of them once expanded).
    const double textHeight = resumenTextOutlet->text().empty()
                                  ? 0
                                  : std::ceil(resumenTextOutlet->sizeThatFits(ui::Size(inner, 0)).height());
    // An empty synopsis takes no height, so the cast strip moves up.
    resumenTextOutlet->setFrame(ui::Rect(kMargin, y, inner, textHeight));
    y += textHeight;
    if (seeMoreButton && !seeMoreButton->isHidden()) {
        seeMoreButton->setFrame(ui::Rect(width - kMargin - 100, y, 100, 24));
        y += 24;
    }
    // A 6-point gap above the cast strip.
    y += 6;
    castStrip->setFrame(ui::Rect(0, y, width, 150));
    y += 150;
    // An 8-point margin under the strip lets the scroll reach its bottom.
    scrollView->setContentSize(ui::Size(width, y + 8));
}

void DetailsViewController::viewDidLoad() {
    // The base runs first. The details tint set here is replaced by viewWillAppear each time the
    // screen appears.
    MediaManager::viewDidLoad();
    if (auto* navigation = navigationController())
        navigation->navigationBar().setBarTintColor(ui::theme::color(ui::theme::navigationBarDetails));
    fillView();
    QPointer<DetailsViewController> self(this);
    // The key block yields the title's id only while finalMedia is managed, and an empty id
    // otherwise. The handler refills the views through titleStored.
    follower_.follow(
        site::kTitleStoredNotification,
        [self] { return self && self->finalMedia && self->finalMedia->isManaged() ? self->finalMedia->id() : std::string(); },
        [self] {
            if (self) self->titleStored();
        });
    if (RatingStars) {
        // A touch votes; the stars show the vote once the site has accepted it.
        RatingStars->setUpdateOnTouch(false);
        QPointer<DetailsViewController> weak(this);
        // The rating where the touch ended is handed to vote; the stars keep their old value until
        // showRating sets them.
        RatingStars->didFinishTouching = [weak](double rating) {
            if (weak) weak->vote(rating);
        };
    }
}

void DetailsViewController::viewWillAppear(bool animated) {
    MediaManager::viewWillAppear(animated);
    // Each appearance makes this title MyMedia's mediaActual again.
    MyMedia::shared().mediaActual = finalMedia;
    if (auto* navigation = navigationController()) {
        navigation->navigationBar().setBarTintColor(ui::theme::color(ui::theme::navigationBar));
        navigation->navigationBar().setTranslucent(false);
    }
}

std::shared_ptr<MediaDetails> DetailsViewController::details() const {
    // Null when there is no finalMedia or it has no details.
    return finalMedia ? finalMedia->mediaDetails() : nullptr;
}

bool DetailsViewController::isSerie() const {
    auto d = details();
    // Without details the title counts as a film here, so the continue button hides and "Ver"
    // opens the audio sheet.
    return d && d->isSerie();
}

bool DetailsViewController::isGuest() {
    const auto user = UserDefaults::standard().string("user");
    // A missing "user" entry is not a guest; only a value equal to the guest user setting is.
    return user && *user == settings::guestUser.value();
}

void DetailsViewController::fillView() {
    if (!finalMedia) return;
    showStoredDetails();
    QPointer<DetailsViewController> weak(this);
    // The continue button is refreshed a second after the fill, and only if the controller still
    // exists.
    dispatch::asyncAfter(1000ms, [weak] {
        if (weak) weak->updateContinueButton();
    });
}

void DetailsViewController::titleStored() {
    // Before loadView the outlets are null, so a notification then changes nothing.
    if (!finalMedia || !titleOutlet) return;
    showStoredDetails();
    updateContinueButton();
}

void DetailsViewController::showStoredDetails() {
    auto d = details();
    titleOutlet->setText(finalMedia->title());
    // Missing details show "Indefinida" for date and duration, and leave genres and synopsis
    // empty.
    fechaOutlet->setText(d ? d->fecha() : "Indefinida");
    duracionOutlet->setText(d ? d->duracion() : "Indefinida");
    std::string genres;
    if (d) {
        // Genres are joined with ", ", so ["Drama", "Crimen"] gives "Drama, Crimen".
        for (const auto& genre : d->genero().toVector()) genres += (genres.empty() ? "" : ", ") + genre;
    }
    generoOutlet->setText(genres);
    resumenTextOutlet->setText(d ? d->sinopsis() : std::string());
    // The layout must follow the new synopsis so its height and "Ver más" match the text.
    layoutContent();

    const std::string cover = d ? d->cover() : std::string();
    console::debug("cover: " + cover);
    // Only an http or https cover with a host is loaded; otherwise the image view keeps whatever
    // it showed.
    if (details::isWebAddress(cover)) {
        ui::ImageLoader::Options options;
        options.showActivityIndicator = true;
        ui::ImageLoader::shared().setImage(*bigImage, cover, options);
    }
    showRating();
    castStrip->reloadData();
}

void DetailsViewController::showRating() {
    if (!finalMedia || !RatingStars || !puntuacionOutlet) return;
    // Films and series alike are voted in whole stars.
    RatingStars->setMinTouchRating(1);
    // The user's own vote from the account wins over the title's score, and the text beside the
    // stars then reads "Tu voto".
    if (const auto own = site::Account::shared().vote(finalMedia->id())) {
        RatingStars->setRating(*own);
        puntuacionOutlet->setText(kOwnVoteText);
    } else {
        // A score of "7.4" shows 3.7 stars with "7.4" beside them; an unreadable score shows no
        // stars.
        RatingStars->setRating(details::starsForRating(finalMedia->rating()));
        puntuacionOutlet->setText(finalMedia->rating());
    }
    layoutContent();
}

void DetailsViewController::updateContinueButton() {
    if (!SeguirViendoButton) return;
    showContinueButton();
    layoutContent();
}

void DetailsViewController::showContinueButton() {
    // A film never shows the button.
    if (!isSerie()) {
        SeguirViendoButton->setHidden(true);
        return;
    }
    // The guest's button stays as laid out.
    if (isGuest()) return;
    // Only the episode recorded for this very title is offered.
    const auto current = site::currentSeasonEpisode(finalMedia->id());
    if (!current) {
        SeguirViendoButton->setHidden(true);
        return;
    }
    SeguirViendoButton->setTitle("Seguir viendo\n" + *current);
    SeguirViendoButton->setContentAlignment(ui::TextAlignment::center);
    SeguirViendoButton->setHidden(false);
}

void DetailsViewController::seeMoreAction() {
    QPointer<DetailsViewController> weak(this);
    ui::View::animate(0.2, [weak] {
        if (!weak) return;
        // Setting the flag first keeps later layout passes from showing "Ver más" again.
        weak->synopsisExpanded_ = true;
        if (weak->resumenTextOutlet) weak->resumenTextOutlet->setNumberOfLines(0);
        if (weak->seeMoreButton) weak->seeMoreButton->setHidden(true);
        weak->layoutContent();
    });
}

void DetailsViewController::MoreInfoButton() {
    auto d = details();
    // Without details the title counts as a series here: its IMDb page is the one to try.
    const bool serie = !d || d->isSerie();
    if (serie) {
        // With no details the identifier is empty, so no address is built and nothing opens.
        const auto address = details::imdbTitleAddress(d ? d->imdb() : std::string());
        console::debug("imdb: " + address.value_or(""));
        openInBrowser(address);
    } else {
        openInBrowser(details::movieDatabaseAddress(d->themoviedb()));
    }
}

void DetailsViewController::openInBrowser(const std::optional<std::string>& address) {
    // The address is checked again here, so a caller's unchecked address is dropped.
    if (!address || !details::isWebAddress(*address)) return;
    // The address is kept even when no browser opens it.
    lastOpened_ = *address;
    // An outside page: the user's browser shows it, the app stays where it is. Without a web
    // browser on the machine the user is told, with the address to open elsewhere.
    const std::string shown = *address;
    // The address is copied into the completion, which reports the failure with it.
    ui::Application::shared().open(QUrl(QString::fromStdString(*address)), [shown](bool opened) {
        if (!opened) showErrorAlert(details::noBrowserMessage(shown));
    });
}

// Focus goes first to "Ver".
ui::View* DetailsViewController::preferredFocusView() const { return PlayButton.data(); }

void DetailsViewController::tappedCurrent() {
    // The flag is set before the segue so prepare can hand it to the episodes screen.
    CurrentSeasonTapped = true;
    if (isSerie()) performSegue("currentSeasonEpisode", this);
}

void DetailsViewController::ShowTemporadasOrEnalcesAction() {
    if (isSerie()) {
        performSegue("toTemporadasYCapitulos", this);
        return;
    }
    // A film opens the audio-language sheet set to play.
    showAudioLanguageSheet(*this, OneClickAction::play);
}

void DetailsViewController::prepare(ui::StoryboardSegue& segue, const std::any& sender) {
    // The base prepares first; only these three segues get this screen's title.
    MediaManager::prepare(segue, sender);
    const std::string& id = segue.identifier();
    if (id != "toEnlaces" && id != "toTemporadasYCapitulos" && id != "currentSeasonEpisode") return;
    // A destination that is not a MediaManager gets nothing.
    if (auto* destination = segue.destinationAs<MediaManager>()) destination->finalMedia = finalMedia;
    // The continue button's way in: the episodes screen resumes at the recorded episode.
    if (id == "currentSeasonEpisode") {
        if (auto* chapters = segue.destinationAs<ChapterView>()) chapters->comesFromCurrentSeason = CurrentSeasonTapped;
    }
}

// --- Cast strip ---

int DetailsViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    auto d = details();
    // No details means an empty strip.
    return d ? static_cast<int>(d->artistas().size()) : 0;
}

ui::CollectionViewCell* DetailsViewController::cellForItemAt(ui::CollectionView& collectionView,
                                                             ui::IndexPath indexPath) {
    auto* cell = collectionView.dequeue<ArtistaCell>("Reparto", indexPath);
    auto d = details();
    // An index past the current cast count returns the cell unfilled.
    if (!cell || !d || indexPath.item >= static_cast<int>(d->artistas().size())) return cell;
    auto artista = d->artistas().at(static_cast<std::size_t>(indexPath.item));
    if (details::isWebAddress(artista->imagen())) {
        ui::ImageLoader::Options options;
        options.showActivityIndicator = true;
        // The photo loads with a spinner.
        ui::ImageLoader::shared().setImage(*cell->bgImage, artista->imagen(), options);
    } else {
        // A reused cell must not show the previous member's photo.
        ui::ImageLoader::shared().cancel(*cell->bgImage);
        cell->bgImage->setImage(QImage());
    }
    cell->nombre->setText(artista->nombre());
    cell->interpreta->setText(d->interpretaDe(static_cast<std::size_t>(indexPath.item)));
    // A radius of half the 100-point photo makes it round.
    cell->bgImage->layer().setCornerRadius(50);
    cell->bgImage->setClipsToBounds(true);
    return cell;
}

void DetailsViewController::didSelectItemAt(ui::CollectionView&, ui::IndexPath indexPath) {
    auto d = details();
    if (!d || indexPath.item >= static_cast<int>(d->artistas().size())) return;
    const auto index = static_cast<std::size_t>(indexPath.item);
    // The member at the tapped index goes to the options sheet with that index's role text.
    showArtistaOptions(d->artistas().at(index), d->interpretaDe(index));
}

void DetailsViewController::showArtistaOptions(const std::shared_ptr<Artistas>& artista, const std::string& interpreta) {
    // When castRole finds no role, the message ends right after "Interpreta el papel de ".
    auto sheet = std::make_unique<ui::AlertController>(
        artista->nombre(), "Interpreta el papel de " + details::castRole(interpreta),
        ui::AlertController::Style::actionSheet);
    QPointer<DetailsViewController> weak(this);
    sheet->addAction({"M\u00e1s informaci\u00f3n", ui::AlertActionStyle::defaultStyle,
                      [weak, artista](const ui::AlertAction&) {
                          // The handler queues the search on the main queue, so it runs after the
                          // sheet's own handling.
                          dispatch::main().async([weak, artista] {
                              if (weak) weak->searchArtista(artista);
                          });
                      }});
    sheet->addAction({"Salir", ui::AlertActionStyle::cancel, {}});
    // The root view is the source for where the sheet shows as a popover.
    sheet->setPopoverSourceView(view());
    present(std::move(sheet), true);
}

void DetailsViewController::searchArtista(const std::shared_ptr<Artistas>& artista) {
    // An empty name gives no address, so nothing opens.
    openInBrowser(details::peopleSearchAddress(artista->nombre()));
}
