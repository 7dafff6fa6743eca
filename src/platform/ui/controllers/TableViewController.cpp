/*
 * Builds the screen's view as one full-screen table that uses this controller as data source and
 * delegate. The table's selected row is cleared each time the screen is about to appear.
 */
#include "platform/ui/controllers/TableViewController.h"

#include "platform/ui/core/DeviceProfile.h"

namespace ui {

TableViewController::TableViewController(TableView::Style style) : style_(style) {}

TableView* TableViewController::tableView() {
    // Loads the view so that table_ is set.
    view();
    return table_;
}

void TableViewController::loadView() {
    auto table = std::make_unique<TableView>(mainScreenBounds(), style_);
    table_ = table.get();
    table->setDataSource(this);
    table->setDelegate(this);
    setView(std::move(table));
}

void TableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (table_) table_->deselectSelectedRow(animated);
}

}  // namespace ui
