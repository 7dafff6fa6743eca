// Where the app's screens reach the links screen and the language preferences.

#include "LinksFixture.h"

#include "platform/ui/controllers/NavigationController.h"
#include "playback/EnlacesViewController.h"
#include "screens/DetailsViewController.h"
#include "screens/MainStoryboard.h"
#include "screens/MiCuentaTableViewController.h"

namespace {

// Puts the screen at the root of a navigation stack in the window and returns the stack.
ui::NavigationController& showInStack(ui::Window& window, std::unique_ptr<ui::ViewController> screen) {
    // The stack takes ownership of the screen, so the reference is taken before the stack itself
    // is moved into the window; after the move the local unique_ptr is empty.
    auto stack = std::make_unique<ui::NavigationController>(std::move(screen));
    ui::NavigationController& shown = *stack;
    window.setRootViewController(std::move(stack));
    return shown;
}

}  // namespace

using LinksScenes = LinksScreenTest;

// Storing one film with a single link and opening the links screen from its details should give a
// screen with that same media and exactly one link.
TEST_F(LinksScenes, TitleDetailsOpenTheLinksScreenWithTheirTitle) {
    registerMainStoryboard();
    storeFilm("sc1", {makeLink("sc1", "openload", "HD", "latino")});
    auto details = ui::Storyboard::named("Main").instantiate<DetailsViewController>("DetailsViewController");
    ASSERT_TRUE(details);
    details->finalMedia = database->object<Media>("sc1");
    // The raw pointer is kept because `details` is empty once moved into the stack, and the segue
    // and the later comparison still need the screen.
    DetailsViewController* opener = details.get();
    ui::NavigationController& stack = showInStack(window, std::move(details));
    opener->performSegue("toEnlaces");
    auto* links = dynamic_cast<Enlaces*>(stack.topViewController());
    ASSERT_TRUE(links);
    EXPECT_EQ(links->finalMedia, opener->finalMedia);
    EXPECT_EQ(links->enlaceCount(), 1u);
    // Clearing the root and pumping for 30 ms gives queued work on the torn-down screens a chance
    // to run before the fixture ends.
    window.setRootViewController(nullptr);
    testkit::pumpFor(30ms);
}

TEST_F(LinksScenes, AccountScreenOpensTheLanguagePreferences) {
    registerMainStoryboard();
    auto account = ui::Storyboard::named("Main").instantiate<MiCuentaTableViewController>("MiCuenta");
    ASSERT_TRUE(account);
    MiCuentaTableViewController* screen = account.get();
    ui::NavigationController& stack = showInStack(window, std::move(account));
    bool pressed = false;
    // Every right bar item titled "Idiomas" is pressed; `pressed` only records that at least one
    // was found.
    for (const auto& item : screen->navigationItem().rightBarButtonItems()) {
        if (item->title() != "Idiomas") continue;
        item->press();
        pressed = true;
    }
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(dynamic_cast<EnlacesViewController*>(stack.topViewController()));
    window.setRootViewController(nullptr);
    testkit::pumpFor(30ms);
}
