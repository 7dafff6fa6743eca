#pragma once

#include "platform/db/ThreadSafeReference.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controllers/ViewController.h"
#include "screens/ListSectionPlacement.h"
#include "screens/ShownTitles.h"
#include "screens/TitlesDrawn.h"
#include "support/LoadWait.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Media;
namespace ui {
class ImageView;
class Label;
class ScrollView;
}  // namespace ui

// The user's lists as the site keeps them: one section per list (pending, following,
// favourites, seen), each a row of title cells under its name. At tab 0 it shows the series
// lists ("Series"), at tab 1 the film lists ("Pelis", without the following section). Each
// appearance refreshes the lists one after the other; a section shows only while its list
// holds titles, and the sections below a hidden one move up. A click on a title opens its
// details (segue "toDetail"); Ctrl+Shift+S (the shake) reloads the four rows.
// A refresh with no stored titles to show is a wait the user sees and can leave
// (support/LoadWait.h); when its pages fail or do not come within loadTimeLimit(), an alert
// offers "Reintentar" (the same refresh again). Over stored titles a failure is only the
// sections' notes. The answers of a refresh that was left, or replaced by a newer one, or of a
// screen that disappeared, change nothing on screen.
//
// Main thread only.
// The notes of a section whose list has never been read (SeriesViewController::sectionNote).
inline constexpr const char* kListLoadingNote = "cargando…";
inline constexpr const char* kListFailedNote = "no se ha podido cargar";

class SeriesViewController : public ui::ViewController,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate {
    Q_OBJECT
public:
    using MediaList = std::vector<std::shared_ptr<Media>>;

    // A layout constraint of the scene: its constant and its priority.
    struct Constraint {
        double constant = 0;
        float priority = 1000;
    };

    SeriesViewController();

    ui::ImageView* ImageForGif = nullptr;
    ui::CollectionView* pendientesCollectionView = nullptr;  // tag 1
    ui::CollectionView* siguiendoCollectionView = nullptr;   // tag 2
    ui::CollectionView* favoritasCollectionview = nullptr;   // tag 3
    ui::CollectionView* vistasCollectionView = nullptr;      // tag 4
    ui::Label* siguiendoOutlet = nullptr;
    ui::Label* vistasOutlet = nullptr;
    ui::Label* pendientesOutlet = nullptr;
    ui::Label* favoritasOutlet = nullptr;
    Constraint siguiendoTopConstraint{0, 999};
    Constraint favoritasTopConstraint{0, 999};
    Constraint favoritasTopConstraintToPendientes{0, 600};
    Constraint vistasTopConstraint{0, 999};
    Constraint vistasTopConstraintToSiguiendo{0, 800};
    Constraint vistasTopConstraintToPendientes{0, 700};
    Constraint siguiendoHeightConstraint{238};
    Constraint vistasHeightConstraint{238};
    Constraint pendientesHeightConstraint{238};
    Constraint favoritasHeightConstraint{238};

    // "Series" or "Pelis"; empty until the screen has appeared in one of its tabs.
    std::string actualView;
    // The title whose details screen is being opened.
    std::shared_ptr<Media> finalMedia;

    // The lists of the four sections; none until the screen loads. Assigning one shows or
    // hides its section and places it (queued on the main queue).
    const std::optional<MediaList>& pendientesData() const { return pendientes_; }
    const std::optional<MediaList>& siguiendoData() const { return siguiendo_; }
    const std::optional<MediaList>& favoritasData() const { return favoritas_; }
    const std::optional<MediaList>& vistasData() const { return vistas_; }
    void setPendientesData(MediaList titles);
    void setSiguiendoData(MediaList titles);
    void setFavoritasData(MediaList titles);
    void setVistasData(MediaList titles);
    // What a section says beside its name while its list has never been read for the account
    // (a list rebuilt from an older database, a list never asked): kListLoadingNote while its
    // page loads, kListFailedNote when it could not be loaded; empty once the page has been read.
    // A section with a note shows, with titles or without.
    std::string sectionNote(const ui::CollectionView* grid) const;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool canBecomeFirstResponder() const override { return true; }
    void motionEnded(ui::Motion motion) override;
    void prepare(ui::StoryboardSegue& segue, const std::any& sender) override;

    // The chained refresh of the lists.
    void load();
    // Reloads the four rows with a cross-dissolve.
    void reloadCollections();
    void checkServerNotice();

    int numberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    ui::CollectionViewCell* cellForItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;
    std::optional<ui::Size> sizeForItemAt(ui::CollectionView&, const ui::FlowLayout&, ui::IndexPath) override;
    void didSelectItemAt(ui::CollectionView& collectionView, ui::IndexPath indexPath) override;

private:
    void runStep(bool series, std::size_t index, unsigned refresh);
    // The last report of a list page of refresh `refresh` came, failed or not.
    void listPageReported(unsigned refresh, const ui::CollectionView* grid, bool failed);
    // The refresh's wait was left (by the user, or at the time limit): its lists that never
    // came say they could not be loaded.
    void refreshLeft(unsigned refresh);
    bool showsStoredTitles() const;
    LoadFailure refreshFailure();
    TitlesDrawn titlesDrawn_{startup::Milestone::listsDrawn};
    const std::optional<MediaList>* listOfGrid(const ui::CollectionView& grid) const;
    void showSection(ui::CollectionView* grid, ui::Label* label, bool shown);
    void setSectionNote(const ui::CollectionView* grid, std::string note);
    void relayout();

    std::optional<MediaList> pendientes_;
    std::optional<MediaList> siguiendo_;
    std::optional<MediaList> favoritas_;
    std::optional<MediaList> vistas_;
    // What each row showed when the chained refresh last drew it (shownTitleTexts).
    std::map<const ui::CollectionView*, std::optional<std::vector<ShownTitle>>> shownTexts_;
    std::map<const ui::CollectionView*, std::string> notes_;
    ui::ScrollView* scroll_ = nullptr;
    // The refresh whose answers the screen takes; an answer of any other changes nothing.
    unsigned refresh_ = 0;
    // The sections of the current refresh whose list page has not reported yet, and whether
    // one of its pages failed.
    std::vector<const ui::CollectionView*> awaited_;
    bool refreshFailed_ = false;
    // The wait shown while a refresh with nothing stored to show runs.
    std::shared_ptr<ui::Wait> refreshWait_;
    // Until the screen first disappears: it shows at full strength as it is drawn (no fade-in,
    // and a row's first titles without a cross-dissolve), as the launch's first screen.
    bool firstAppearance_ = true;
};
