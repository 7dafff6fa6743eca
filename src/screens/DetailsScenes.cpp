/*
 * Registers a factory with storyboard "Main" that builds a new details controller whenever the
 * scene is made.
 */
#include "screens/DetailsScenes.h"

#include "platform/ui/controllers/Storyboard.h"
#include "screens/DetailsViewController.h"

void registerDetailsScenes() {
    ui::Storyboard::named("Main").registerScene("DetailsViewController",
                                                [] { return std::make_unique<DetailsViewController>(); });
}
