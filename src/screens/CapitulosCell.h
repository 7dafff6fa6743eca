#pragma once

#include "platform/ui/lists/TableViewCell.h"

#include <QPointer>

#include <memory>

class Capitulo;
namespace ui {
class Button;
class Label;
}  // namespace ui

// A row of the seasons table: the episode's name, its number of links and whether the user
// has seen it (a text and the "seen" or "unseen" image).
class CapitulosCell : public ui::TableViewCell {
    Q_OBJECT
public:
    static constexpr const char* reuseIdentifier = "cell";

    CapitulosCell();

    QPointer<ui::Label> capituloTitle;
    QPointer<ui::Label> numeroDeEnlaces;
    QPointer<ui::Label> status;
    // The episode the row shows; none until the first configure.
    std::shared_ptr<Capitulo> capituloGlobal;
    QPointer<ui::Button> statusImage;

    // Fills the row from the episode (none: no title, no link count, "No visto"). The
    // image follows from the main queue, after the texts. Without `marksKnown` (the series'
    // stored marks are not the account's: site/KnownMarks.h) an episode stored unseen says
    // kUnknownSeenText and its image is dimmed.
    void configure(const std::shared_ptr<Capitulo>& episode, bool marksKnown = true);

    void layoutSubviews() override;
};
