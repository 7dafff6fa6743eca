#pragma once

// Registers in storyboard "Main" the scenes of the catalogue tab ("Catalogo") and of the
// user's lists ("SeriesList", "PelisList"), their segue "toDetail" to the title details (scene
// "DetailsViewController", which the details screen registers) and the guest's segue
// "MediaList" from the lists to the catalogue.
void registerCatalogueScenes();
