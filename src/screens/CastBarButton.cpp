/*
 * Adds a Cast button, square at the theme's castButton size and tinted with a fixed hex colour,
 * after the item's existing right bar buttons. It copies that list, appends to the copy and sets
 * it back.
 */
#include "screens/CastBarButton.h"

#include "platform/media/cast/CastButton.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/core/Theme.h"
#include "support/HexColor.h"

void appendCastButton(ui::NavigationItem& item) {
    const double side = ui::theme::size(ui::theme::castButton);
    auto button = std::make_unique<media::CastButton>(ui::Rect(0, 0, side, side));
    button->setTintColor(colorFromHexString("#F96805"));
    ui::BarButtonItems items = item.rightBarButtonItems();
    items.push_back(std::make_shared<ui::BarButtonItem>(std::move(button)));
    item.setRightBarButtonItems(std::move(items));
}
