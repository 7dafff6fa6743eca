#pragma once

#include "platform/ui/lists/TableView.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

// A screen that is one table, with itself as the table's data source and delegate. As on the
// phone, it shows no row selected when it appears again (coming back from the screen a row
// opened).
class TableViewController : public ViewController, public TableViewDataSource, public TableViewDelegate {
    Q_OBJECT
public:
    explicit TableViewController(TableView::Style style = TableView::Style::plain);

    TableView* tableView();
    void loadView() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(TableView&, int) override { return 0; }
    TableViewCell* cellForRowAt(TableView&, IndexPath) override { return nullptr; }

private:
    TableView::Style style_;
    TableView* table_ = nullptr;
};

}  // namespace ui
