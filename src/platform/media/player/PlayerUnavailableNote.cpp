#include "platform/media/player/PlayerUnavailableNote.h"

#include "platform/media/player/Player.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"

#include <algorithm>
#include <memory>

namespace media {

namespace {

constexpr const char* kNoteName = "playerUnavailableNote";

// As large as the player screen (it follows its size), with the text inside at a margin from
// its sides.
class Note : public ui::View {
public:
    Note() {
        setObjectName(QLatin1String(kNoteName));
        text_ = addSubview(std::make_unique<ui::Label>());
        text_->setText(kPlayerUnavailableText);
        text_->setTextColor(ui::theme::color(ui::theme::white));
        text_->setFont(ui::systemFont(16));
        text_->setTextAlignment(ui::TextAlignment::center);
        text_->setNumberOfLines(0);
    }

    void layoutSubviews() override {
        const ui::Rect area = bounds();
        text_->setFrame(ui::Rect(20, 0, std::max(0.0, area.width() - 40), area.height()));
    }

private:
    ui::Label* text_ = nullptr;
};

}  // namespace

void showPlayerUnavailable(ui::View& root, const Player* player) {
    auto* shown = root.findChild<Note*>(QLatin1String(kNoteName), Qt::FindDirectChildrenOnly);
    const bool unavailable = player && !player->isValid();
    if (!unavailable) {
        if (shown) shown->removeFromSuperview();
        return;
    }
    if (shown) return;
    auto note = std::make_unique<Note>();
    note->setFrame(root.bounds());
    note->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
    note->layoutSubviews();
    // At the bottom of the root's views: the video goes under it, the bars above it.
    root.insertSubview(std::move(note), 0);
}

}  // namespace media
