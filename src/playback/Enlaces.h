#pragma once

#include "platform/ui/lists/TableView.h"
#include "playback/MediaManager.h"
#include "playback/StreamHandOff.h"
#include "site/StoreFollower.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The links screen: one row per link of a film (its details' links) or of the current
// episode (MyMedia's capituloActual, for a series). Tapping a row resolves the link and plays
// it; each row's swipe action "Download" resolves it and hands the stream to the download
// manager. The screen reads its rows from the stored lists each time the table asks; it never
// sorts or filters them, and reloads them when their links page is stored while it is open.
// What the links screen says without links to list.
inline constexpr const char* kNoEpisodeLinks = "No hay enlaces para este cap\u00edtulo";
inline constexpr const char* kNoFilmLinks = "No hay enlaces para esta pel\u00edcula";

class Enlaces : public MediaManager, public ui::TableViewDataSource, public ui::TableViewDelegate {
    Q_OBJECT
public:
    // The storyboard scene; the title, season and episode screens open it with "toEnlaces".
    static constexpr const char* sceneIdentifier = "Enlaces";

    Enlaces();

    // The scene's table; the screen is its data source and delegate.
    QPointer<ui::TableView> table;
    // The stream address of the last download resolved here.
    std::string actualURL;
    // User defaults read once when the screen is made (0 when missing).
    const std::int64_t capituloEscogido;
    const std::int64_t temporadaEscogida;

    void loadView() override;
    void viewDidLoad() override;
    // Coming back from the player (or the links it failed on), no row stays selected.
    void viewWillAppear(bool animated) override;

    // The rows: the film's or the current episode's links; none for a title without details.
    std::size_t enlaceCount() const;
    // What the table says when it has no rows: kNoEpisodeLinks, kNoFilmLinks; "" with rows.
    std::string emptyNote() const;
    std::shared_ptr<Enlace> enlaceAt(std::size_t row) const;

    // Table.
    int numberOfSections(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    ui::TableViewCell* cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    // Plays the row's link (the loading overlay covers the screen until the request ends).
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    // Plays `link` under a wait the user can leave (and try again when it does not come).
    void playLink(const std::shared_ptr<Enlace>& link);
    std::vector<ui::TableViewRowAction> editActionsForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    std::optional<ui::SwipeActionsConfiguration> trailingSwipeActionsConfigurationForRowAt(
        ui::TableView& tableView, ui::IndexPath indexPath) override;

    // Makes sure the download folder (myDownloadPath) exists.
    void createDownloadFolder();

    // --- Download of a row (EnlacesDownload.cpp) ---
    // The row's link, with its redirect path read from its link page when it has none yet,
    // resolved into a stream and handed to the download manager under the title's file name.
    void downloadRow(ui::TableView& tableView, ui::IndexPath indexPath);
    // Resolves the link into its stream: the stored host page, or the site's redirect (stored
    // and reported), then the descriptor exchange. `completion` runs once, on the main queue:
    // with the stream and failed false, or with failed true.
    using StreamCompletion = std::function<void(const playback::StreamRequest& stream, bool failed)>;
    void fetchHostLinkForDownload(const std::shared_ptr<Enlace>& link, StreamCompletion completion);
    // The ends of a film's and of an episode's download: the named file starts downloading,
    // unless the manager already lists one of that name.
    void startEnlaceDownload(const playback::StreamRequest& stream, bool failed, const std::string& fileName);
    void startCapituloEnlaceDownload(const playback::StreamRequest& stream, bool failed, const std::string& fileName);
    // "Descarga iniciada correctamente", with "Ver descargas" (the downloads screen) and "Ok".
    void showDownloadStartedAlert(bool episode);

private:
    // The id the links page of the shown links is stored under: the current episode's, or the
    // film's.
    std::string linksOwnerId() const;

    // Reloads the table whenever the shown links are stored from their links page.
    StoreFollower follower_;
    void startNamedDownload(const playback::StreamRequest& stream, bool failed, const std::string& fileName,
                            bool episode);
    void endDownloadWithError(std::optional<std::string> message = std::nullopt);
};

// Registers scene "Enlaces" of storyboard "Main" and the segue "toEnlaces" to it from any
// screen.
void registerEnlacesScenes();
