#include "platform/media/player/PlayerUnavailableNote.h"

#include "platform/media/player/Player.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Theme.h"

#include <algorithm>
#include <memory>

namespace media {

namespace {

constexpr const char* kNoteName = "playerUnavailableNote";

}  // namespace

void showPlayerUnavailable(ui::View& root, const Player* player) {
    auto* shown = root.findChild<ui::Label*>(QLatin1String(kNoteName), Qt::FindDirectChildrenOnly);
    const bool unavailable = player && !player->isValid();
    if (!unavailable) {
        if (shown) shown->removeFromSuperview();
        return;
    }
    if (shown) return;
    auto note = std::make_unique<ui::Label>();
    note->setObjectName(QLatin1String(kNoteName));
    note->setText(kPlayerUnavailableText);
    note->setTextColor(ui::theme::color(ui::theme::white));
    note->setFont(ui::systemFont(16));
    note->setTextAlignment(ui::TextAlignment::center);
    note->setNumberOfLines(0);
    const ui::Rect area = root.bounds();
    note->setFrame(ui::Rect(20, 0, std::max(0.0, area.width() - 40), area.height()));
    note->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
    // At the bottom of the root's views: the video goes under it, the bars above it.
    root.insertSubview(std::move(note), 0);
}

}  // namespace media
