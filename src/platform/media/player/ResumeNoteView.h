#pragma once

#include "platform/media/player/Player.h"
#include "platform/ui/view/View.h"

#include <QPointer>
#include <QShortcut>
#include <QTimer>

#include <string>

namespace ui {
class Button;
class Label;
}  // namespace ui

namespace media {

class PlayerViewController;

// The note of a resumed play on the player screen: "Reanudado en 21:14" and a button, "Desde el
// principio (P)", that plays from the start instead; the P key does the same while the note
// shows. It stands in the bottom left corner above the control bar and goes after a few
// seconds, or once the play goes back to the start.
class ResumeNoteView : public ui::View {
    Q_OBJECT
public:
    // Seconds the note stays.
    static constexpr int kShownMilliseconds = 8000;

    ResumeNoteView(Player* player, double resumedAt);

    // Adds the note for a play resumed at `resumedAt` to the screen's root view.
    static ResumeNoteView* addTo(PlayerViewController& screen, double resumedAt);
    // "Reanudado en 21:14".
    static std::string noteText(double resumedAt);

    ui::Label* label() const { return label_; }
    ui::Button* fromStartButton() const { return fromStart_; }
    // Plays from the start (once the stream is open) and hides the note.
    void startFromBeginning();

private:
    QPointer<Player> player_;
    ui::Label* label_ = nullptr;
    ui::Button* fromStart_ = nullptr;
    bool startPending_ = false;
    QTimer hideTimer_;
    QShortcut key_;
};

}  // namespace media
