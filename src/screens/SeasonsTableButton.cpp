/*
 * Adds the seasons-table bar button ahead of the screen's existing right-side items; its action
 * performs the seasons segue on the screen.
 */
#include "screens/SeasonsTableButton.h"

#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/ViewController.h"

#include <QPointer>

void appendSeasonsTableButton(ui::ViewController& screen) {
    // A guarded pointer, so a click after the screen is destroyed does nothing.
    QPointer<ui::ViewController> weak(&screen);
    auto button = std::make_shared<ui::BarButtonItem>("Temporadas", [weak](ui::BarButtonItem&) {
        if (weak) weak->performSegue(seasonsTableSegue, weak.data());
    });
    ui::BarButtonItems items = screen.navigationItem().rightBarButtonItems();
    items.insert(items.begin(), std::move(button));
    screen.navigationItem().setRightBarButtonItems(std::move(items));
}
