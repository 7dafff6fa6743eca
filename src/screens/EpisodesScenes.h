#pragma once

// Registers in storyboard "Main" the episodes screen (scene "ChapterView", reached from the
// title details through "toTemporadasYCapitulos" and "currentSeasonEpisode") and the seasons
// table (scene "TemporadasYcapitulos"); both lead to the links screen through the shared
// "toEnlaces". Also makes the seen-state images available.
void registerEpisodesScenes();
