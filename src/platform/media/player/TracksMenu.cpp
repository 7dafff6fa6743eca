#include "platform/media/player/TracksMenu.h"

#include "platform/media/player/Player.h"
#include "platform/media/player/PlayerNoteTexts.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/accessibility/MenuEntryAccessible.h"

#include <QActionGroup>
#include <QLabel>
#include <QPointer>
#include <QWidgetAction>

#include <cmath>

namespace media {

const std::vector<double>& playbackRates() {
    static const std::vector<double> rates = {0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0};
    return rates;
}

namespace {

// The player's dark panels: light text on near black, the app's accent on the entry under the
// pointer or the keys, the sections' headings in grey.
QString darkMenuStyle() {
    const QString accent = ui::theme::color(ui::theme::accent).name();
    const QString heading = ui::theme::color(ui::theme::secondaryText).name();
    return QStringLiteral(
               "QMenu { background-color: #1c1c1e; color: #ffffff; border: 1px solid #3a3a3c; padding: 4px 0px; }"
               "QMenu::item { padding: 6px 28px 6px 28px; background-color: transparent; }"
               "QMenu::item:selected { background-color: %1; color: #ffffff; }"
               "QMenu::item:disabled { color: %2; }"
               "QMenu::indicator { width: 14px; height: 14px; left: 8px; }"
               "QMenu::separator { height: 1px; background-color: #3a3a3c; margin: 4px 0px; }"
               "QLabel#tracksMenuHeading { color: %2; font-weight: bold; padding: 6px 28px 4px 12px; }")
        .arg(accent, heading);
}

}  // namespace

std::unique_ptr<QMenu> makeTracksMenu(Player& player) {
    auto menu = std::make_unique<QMenu>();
    menu->setStyleSheet(darkMenuStyle());
    menu->setSeparatorsCollapsible(false);
    QPointer<Player> target(&player);
    // Each entry says its section to a screen reader ("Audio: Español", "Subtítulos: Español",
    // "Velocidad 1,5x"): the sections' headings are not read with their entries.
    std::string section;
    const auto addGroup = [&](const QString& heading) {
        // A heading of its own rather than a section: a styled menu draws a section's text not
        // at all. A label, not an entry: disabled, the arrows pass over it, and a screen reader
        // reads it as text (each entry says its section itself).
        if (!menu->actions().isEmpty()) menu->addSeparator();
        auto* title = new QWidgetAction(menu.get());
        auto* label = new QLabel(heading);  // the action owns it
        label->setObjectName("tracksMenuHeading");
        title->setDefaultWidget(label);
        title->setText(heading);
        title->setEnabled(false);
        title->setProperty(kMenuHeadingProperty, true);
        menu->addAction(title);
        section = heading.toStdString();
        auto* group = new QActionGroup(menu.get());
        group->setExclusive(true);
        return group;
    };
    const auto addChoice = [&](QActionGroup* group, const std::string& text, bool checked, auto choose) {
        QAction* action = menu->addAction(QString::fromStdString(text));
        ui::setSpokenName(*action, section == "Velocidad" ? section + " " + text : section + ": " + text);
        action->setCheckable(true);
        action->setChecked(checked);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, menu.get(), [target, choose] {
            if (target) choose(*target);
        });
    };

    const auto audio = tracksOfKind(player.tracks(), MediaTrack::Kind::audio);
    QActionGroup* audioGroup = addGroup("Audio");
    if (audio.empty()) menu->addAction("Sin pistas de audio")->setEnabled(false);
    for (std::size_t i = 0; i < audio.size(); ++i) {
        const std::int64_t id = audio[i].id;
        addChoice(audioGroup, trackName(audio[i], static_cast<int>(i) + 1), audio[i].selected,
                  [id](Player& p) { p.setAudioTrack(id); });
    }

    const auto subtitles = tracksOfKind(player.tracks(), MediaTrack::Kind::subtitle);
    QActionGroup* subtitleGroup = addGroup("Subt\u00edtulos");
    addChoice(subtitleGroup, "Desactivados", player.subtitleTrack() == 0, [](Player& p) { p.setSubtitleTrack(0); });
    for (std::size_t i = 0; i < subtitles.size(); ++i) {
        const std::int64_t id = subtitles[i].id;
        addChoice(subtitleGroup, trackName(subtitles[i], static_cast<int>(i) + 1), subtitles[i].selected,
                  [id](Player& p) { p.setSubtitleTrack(id); });
    }

    QActionGroup* rateGroup = addGroup("Velocidad");
    for (double rate : playbackRates())
        addChoice(rateGroup, rateText(rate), std::abs(player.rate() - rate) < 0.01, [rate](Player& p) { p.setRate(rate); });
    return menu;
}

}  // namespace media
