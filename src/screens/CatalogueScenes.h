#pragma once

// Registers in storyboard "Main" the scenes of the catalogue tab ("Catalogo") and of the
// user's lists ("SeriesList", "PelisList"), their segue "toDetail" to the title details
// (scene "DetailsViewController") and the guest's segue "MediaList". Until the title details
// screen registers its own scene, "DetailsViewController" is a plain screen with the title's
// name.
void registerCatalogueScenes();
