#include "platform/media/player/ResumeNoteView.h"

#include "platform/media/player/Player.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"

namespace media {

namespace {

constexpr double kWidth = 330;
constexpr double kHeight = 40;
constexpr double kLabelWidth = 150;
constexpr double kMargin = 16;

}  // namespace

std::string ResumeNoteView::noteText(double resumedAt) { return "Reanudado en " + formatPlaybackTime(resumedAt); }

ResumeNoteView::ResumeNoteView(Player* player, double resumedAt)
    : ui::View(ui::Rect(0, 0, kWidth, kHeight)), player_(player), key_(QKeySequence(Qt::Key_P), this) {
    setBackgroundColor(ui::theme::color(ui::theme::dimmedBackground));
    layer().setCornerRadius(6);

    label_ = addSubview(std::make_unique<ui::Label>(ui::Rect(12, 0, kLabelWidth, kHeight)));
    label_->setText(noteText(resumedAt));
    label_->setTextColor(ui::theme::color(ui::theme::white));
    label_->setFont(ui::systemFont(14));

    fromStart_ = addSubview(std::make_unique<ui::Button>(ui::Rect(kLabelWidth + 12, 4, kWidth - kLabelWidth - 20, kHeight - 8)));
    fromStart_->setTitle("Desde el principio (P)");
    fromStart_->setTitleColor(ui::theme::color(ui::theme::accent));
    fromStart_->setTitleColor(ui::theme::color(ui::theme::white), ui::ControlState::highlighted);
    fromStart_->setTitleFont(ui::systemFont(14));
    fromStart_->addTarget([this](ui::Control&) { startFromBeginning(); }, ui::ControlEvent::touchUpInside);
    // Its key is P: as a keyboard stop it could take the player's first focus, and Space there
    // would start the play over instead of pausing it.
    fromStart_->setFocusPolicy(Qt::NoFocus);

    // The key acts only while the note shows (a hidden widget's shortcuts are off).
    key_.setContext(Qt::WindowShortcut);
    connect(&key_, &QShortcut::activated, this, [this] { startFromBeginning(); });

    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, [this] { setHidden(true); });
    hideTimer_.start(kShownMilliseconds);

    if (player) {
        connect(player, &Player::statusChanged, this, [this] {
            if (!startPending_ || !player_ || player_->status() != Player::Status::readyToPlay) return;
            startPending_ = false;
            player_->seek(0);
        });
    }
}

ResumeNoteView* ResumeNoteView::addTo(PlayerViewController& screen, double resumedAt) {
    ui::View* root = screen.view();
    auto note = std::make_unique<ResumeNoteView>(screen.player(), resumedAt);
    note->setFrame(ui::Rect(kMargin, root->bounds().height() - screen.controlBarHeight() - kMargin - kHeight, kWidth, kHeight));
    note->setAutoresizingMask(ui::autoresizing::flexibleTopMargin | ui::autoresizing::flexibleRightMargin);
    return root->addSubview(std::move(note));
}

void ResumeNoteView::startFromBeginning() {
    hideTimer_.stop();
    setHidden(true);
    if (!player_) return;
    // A stream still opening takes no seek: it goes to the start once it is ready.
    if (player_->status() == Player::Status::loading || player_->status() == Player::Status::idle) {
        startPending_ = true;
        return;
    }
    player_->seek(0);
}

}  // namespace media
