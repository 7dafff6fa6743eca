#pragma once

#include "platform/db/ThreadSafeReference.h"
#include "platform/ui/lists/CollectionView.h"
#include "playback/MediaManager.h"
#include "site/StoreFollower.h"
#include "support/LoadWait.h"

#include <QPointer>

#include <memory>
#include <string>

class Artistas;
class Media;
class MediaDetails;
class RatingStarsView;
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

// One cast member in the details screen's cast strip (reuse identifier "Reparto").
class ArtistaCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit ArtistaCell(const ui::Rect& frame = {});
    ui::ImageView* bgImage = nullptr;
    ui::Label* nombre = nullptr;
    ui::Label* interpreta = nullptr;
};

// The screen of one title, film or series: header, synopsis, cast, external page, continue
// watching, seasons or one-click play, votes and status marks. The title arrives in
// `finalMedia` (segue "toDetail") before the view loads.
// The alert of a list mark the site did not take.
inline constexpr const char* kMarkFailedTitle = "No se ha podido marcar";
// The title of the alert of a list mark the site has not answered within the load time limit.
inline constexpr const char* kMarkUnconfirmedTitle = "No se ha podido confirmar";

class DetailsViewController : public MediaManager,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegate {
    Q_OBJECT
public:
    DetailsViewController();
    ~DetailsViewController() override;

    // Views of the layout (owned by the view tree).
    QPointer<ui::Label> resumenTextOutlet;
    QPointer<ui::Button> seeMoreButton;
    QPointer<ui::Button> SeguirViendoButton;
    QPointer<ui::ImageView> bigImage;
    QPointer<ui::Label> titleOutlet;
    QPointer<ui::Label> fechaOutlet;
    QPointer<ui::Label> duracionOutlet;
    QPointer<ui::Label> generoOutlet;
    QPointer<ui::Label> puntuacionOutlet;
    QPointer<RatingStarsView> RatingStars;
    QPointer<ui::Button> PlayButton;
    QPointer<ui::Button> markButton;
    QPointer<ui::Button> moreInfoButton;
    QPointer<ui::CollectionView> castStrip;
    QPointer<ui::ScrollView> scrollView;

    // Set by tappedCurrent; handed on with segue "currentSeasonEpisode".
    bool CurrentSeasonTapped = false;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepare(ui::StoryboardSegue& segue, const std::any& sender) override;
    // The keyboard starts on "Ver".
    ui::View* preferredFocusView() const override;

    // --- Actions ---
    void seeMoreAction();
    // The title's page on IMDb (series, or no details) or The Movie Database (film).
    void MoreInfoButton();
    void tappedCurrent();
    // A series' seasons, or a film's "Audio" sheet.
    void ShowTemporadasOrEnalcesAction();
    // The status sheet (the guest gets an alert instead).
    void MarkAction();

    // --- Votes and marks ---
    // The touched rating in stars.
    void vote(double rating);
    // Moves the title to the list of `status` on the site, under a wait the user can leave; a
    // mark the site refuses (kMarkFailedTitle), or holds past the load time limit
    // (kMarkUnconfirmedTitle: its answer, when it comes, still moves the lists unless the user
    // has marked the title again), offers to send it again ("Reintentar").
    void markStatus(const std::string& status);
    enum class MarkEnd { refused, unconfirmed };
    LoadFailure markFailure(const std::string& status, MarkEnd end);
    void didChangeStatus(bool failed, const db::ThreadSafeReference<Media>& reference, const std::string& status);
    // The stars and the text beside them mean one thing: the user's own vote ("Tu voto") while
    // the account has voted the title, else the site's score.
    void showRating();

    // --- Header and continue watching ---
    // Shows the stored details and reads the continue button a second later.
    void fillView();
    void updateContinueButton();
    // A title page or media-API record of this title was stored while the screen is open:
    // texts, cover, cast and the continue button show it in place.
    void titleStored();
    // Where the in-app browser went last (tests, diagnostics); empty until it opened one.
    const std::string& lastOpenedAddress() const { return lastOpened_; }

    // --- Cast strip ---
    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    // The cast member's sheet; `interpreta` is the character played in this title.
    void showArtistaOptions(const std::shared_ptr<Artistas>& artista, const std::string& interpreta);
    void searchArtista(const std::shared_ptr<Artistas>& artista);

    // The user is the shared guest account.
    static bool isGuest();

private:
    // Moves the title into the list of an accepted status mark.
    static void moveMarkedTitle(const db::ThreadSafeReference<Media>& reference, const std::string& status);
    std::shared_ptr<MediaDetails> details() const;
    bool isSerie() const;
    void showContinueButton();
    // Lays the screen out across the root's width: the cover and the header texts, the two
    // buttons sharing the width, then, stacked, the continue-watching button (when shown), the
    // synopsis at its current number of lines, "Ver más" (until pressed) and the cast strip;
    // sizes the scrolled content.
    void layoutContent();
    void openInBrowser(const std::optional<std::string>& address);

    // Texts, cover, stars and cast from the stored details.
    void showStoredDetails();

    std::string lastOpened_;
    bool synopsisExpanded_ = false;
    StoreFollower follower_;
};
