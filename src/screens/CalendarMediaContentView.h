#pragma once

#include "platform/ui/controllers/TableViewController.h"
#include "screens/CalendarioView.h"

#include <QDate>

#include <vector>

// The titles that air on the day selected in the calendar, one row each with its series'
// colour; the day is the screen's title. A day without titles says so (kNoTitlesThisDay).
inline constexpr const char* kNoTitlesThisDay = "No hay estrenos este d\u00eda";

class CalendarMediaContentView : public ui::TableViewController {
    Q_OBJECT
public:
    CalendarMediaContentView();

    void setDay(const QDate& day, std::vector<CalendarDayTitle> titles);
    const std::vector<CalendarDayTitle>& titles() const { return titles_; }

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    ui::TableViewCell* cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

private:
    void showEmptyNote();
    std::vector<CalendarDayTitle> titles_;
};
