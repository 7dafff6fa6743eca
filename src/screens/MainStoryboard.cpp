/*
 * Fills the storyboard named "Main" at start-up: the login scene is registered and made initial,
 * the registration, main tab bar and account scenes follow, then the login and downloads segues,
 * and last each feature screen adds its own scenes.
 */
#include "screens/MainStoryboard.h"

#include "downloads/DownloadsViewController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "playback/Enlaces.h"
#include "playback/EnlacesViewController.h"
#include "platform/ui/controllers/Window.h"
#include "screens/BaseTabBarController.h"
#include "screens/CalendarScenes.h"
#include "screens/CatalogueScenes.h"
#include "screens/CastDevicesScene.h"
#include "screens/CastShell.h"
#include "screens/DetailsScenes.h"
#include "screens/EpisodesScenes.h"
#include "screens/LoginController.h"
#include "screens/MiCuentaTableViewController.h"
#include "screens/RegistroController.h"

void registerMainStoryboard() {
    ui::Storyboard& board = ui::Storyboard::named("Main");
    board.registerScene("login", [] { return std::make_unique<LoginController>(); });
    board.setInitialScene("login");
    board.registerScene("registro", [] { return std::make_unique<RegistroController>(); });
    board.registerScene("MainView", [] { return makeMainView(); });
    board.registerScene("MiCuenta", [] { return std::make_unique<MiCuentaTableViewController>(); });

    // After a login the main view, with the Cast mini controls, takes the login screen's place.
    board.registerSegue("login", "Logged", "MainView",
                        [](ui::ViewController& source, std::unique_ptr<ui::ViewController> destination) {
                            // Falls back to the key window when the login screen is not in a
                            // window; with neither, the segue does nothing.
                            ui::Window* window = source.window() ? source.window() : ui::Window::keyWindow();
                            // The main view replaces the window's root rather than stacking on the
                            // login screen, wrapped in the container that carries the Cast mini
                            // controls.
                            if (window) window->setRootViewController(castshell::containerWithMiniControls(std::move(destination)));
                        });
    // The account screen's way to the downloads screen (scene "Descargas").
    board.registerSegue("MiCuenta", "Descargas", "Descargas", ui::SegueKind::show);
    // Feature screens add their scenes last; the calendar and Cast devices registrations get this
    // board passed in.
    registerDownloadsScene();
    registerCalendarScenes(board);
    registerDetailsScenes();
    registerCatalogueScenes();
    registerEnlacesScenes();
    registerLanguagePreferencesScene();
    registerEpisodesScenes();
    registerCastDevicesScene(board);
}
