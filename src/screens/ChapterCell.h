#pragma once

#include "platform/ui/lists/CollectionView.h"

#include <QPointer>

#include <memory>

class Capitulo;
class ChapterView;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// An episode in the episodes screen: image, number and name, synopsis, number of links, air
// date and seen state, with play, download and the seen toggle. Play and download offer the
// "Audio" sheet through the episodes screen that configured the cell.
class ChapterCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr const char* reuseIdentifier = "ChapterCell";

    explicit ChapterCell(const ui::Rect& frame = {});

    QPointer<ui::ImageView> chapterImage;
    QPointer<ui::Label> name;
    QPointer<ui::Label> sinopsis;
    QPointer<ui::Label> links;
    QPointer<ui::Label> aired;
    // Shown only while the episode is seen.
    QPointer<ui::View> seenBackground;
    QPointer<ui::Button> seenUnseen;
    QPointer<ui::Button> play;
    QPointer<ui::Button> download;
    // The episodes screen that configured the cell (set before every configure).
    QPointer<ChapterView> containerController;
    // The episode shown.
    std::shared_ptr<Capitulo> capituloGlobal;

    // `marksKnown`: whether the series' stored marks are the account's (site/KnownMarks.h);
    // without it an episode stored unseen shows as not known rather than unseen.
    void configure(const std::shared_ptr<Capitulo>& episode, bool marksKnown = true);

    // --- Actions ---
    void playAction();
    void downloadAction();
    // Marks the episode seen (or unseen) here at once and on the site. The guest gets an alert
    // instead; a mark the site refuses or leaves unanswered is put back, here and in the
    // database, and the common error alert says so.
    void changeStatus();

    void layoutSubviews() override;

private:
    void showSeen(bool seen, bool known = true);
};
