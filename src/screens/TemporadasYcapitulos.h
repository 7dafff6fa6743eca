#pragma once

#include "model/Capitulo.h"
#include "model/Temporada.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/ui/lists/TableView.h"
#include "playback/MediaManager.h"
#include "site/StoreFollower.h"

#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <string>

class MediaDetails;
class Temporada;
namespace ui {
class GestureRecognizer;
}

// The seasons of one series as a table: a gray header per season, a row per episode (name,
// number of links, seen state). A tapped episode becomes `actualChapter` and gets the "Audio"
// sheet. The series arrives in `finalMedia` before the view loads; the table reads it live
// at every request, so reloaded rows show the current seen marks and link counts.
class TemporadasYcapitulos : public MediaManager,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr double kHeaderHeight = 30;
    static constexpr double kRowHeight = 92;

    TemporadasYcapitulos();
    ~TemporadasYcapitulos() override;

    QPointer<ui::TableView> tableView;

    void loadView() override;
    void viewDidLoad() override;
    void prepare(ui::StoryboardSegue& segue, const std::any& sender) override;

    // --- Table ---
    int numberOfSections(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& table, int section) override;
    std::unique_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::optional<double> heightForRowAt(ui::TableView& table, ui::IndexPath indexPath) override;
    ui::TableViewCell* cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) override;
    bool canEditRowAt(ui::TableView&, ui::IndexPath) override { return false; }

    // A header's tap: only a console line with the section's index.
    void sectionTapped(ui::GestureRecognizer& recognizer);

private:
    std::shared_ptr<MediaDetails> details() const;
    std::shared_ptr<Temporada> season(int section) const;
    int episodeCount(int section) const;
    const db::Results<Capitulo>& storedEpisodes(const Temporada& season) const;
    std::shared_ptr<Capitulo> episode(ui::IndexPath indexPath) const;

    // Reloads the table whenever the title's seasons, episodes or marks are stored.
    StoreFollower follower_;
    // Whether the series' stored seen marks are the account's (site/KnownMarks.h).
    std::optional<bool> marksKnown_;
    // The stored details' seasons, and each season's episodes (by the season's id), as live
    // results kept while they are the same stored lists: a list asked afresh for each section
    // and row read every season, or every episode, from the database again each time.
    mutable std::optional<db::Results<Temporada>> seasons_;
    mutable std::string seasonsOf_;
    mutable std::map<std::string, db::Results<Capitulo>> episodes_;
};
