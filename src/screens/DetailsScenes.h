#pragma once

// Registers in storyboard "Main" the title details screen (scene "DetailsViewController"),
// the destination of segue "toDetail".
void registerDetailsScenes();
