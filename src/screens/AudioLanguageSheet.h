#pragma once

#include <memory>
#include <string>

class MediaManager;
namespace ui {
class AlertController;
}

// The sheet "Audio": the three audio languages and the full list of links, each handed as
// its title to the screen's one-click play or download; "Cancelar" only closes it. The
// episode, if any, is the screen's `actualChapter`, set before the sheet is shown.
enum class OneClickAction { play, download };

inline constexpr const char* kAllLinksChoice = "TODOS LOS ENLACES - VER/DESCARGAR";

std::unique_ptr<ui::AlertController> makeAudioLanguageSheet(MediaManager& screen, OneClickAction action);
// Builds the sheet and presents it from `screen` with a dark blur.
void showAudioLanguageSheet(MediaManager& screen, OneClickAction action);
