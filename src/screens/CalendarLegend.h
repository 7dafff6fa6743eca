#pragma once

#include "platform/ui/controls/Label.h"
#include "screens/DotView.h"

#include <QPointer>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// One row of the calendar's legend: a series' dot and its name, which wraps onto as many
// lines as it needs.
class CalendarLegend : public ui::View {
    Q_OBJECT
public:
    CalendarLegend();

    ui::Label* name() const { return name_; }
    DotView* dot() const { return dot_; }

    void configure(const std::string& seriesName, const std::string& colorText);
    // The row's height at this width: one line, or as many as the name needs.
    double heightForWidth(double width) const;
    void layoutSubviews() override;
    ui::Size intrinsicContentSize() const override;
    // One text for a screen reader: the name and its dot's colour ("Los días de Cartagena, rojo").
    void describeForAccessibility(ui::AccessibleInfo& info) const override;

private:
    QPointer<ui::Label> name_;
    QPointer<DotView> dot_;
    // The last height measured, with the width and the name it was measured for: the screen
    // lays out every row of the legend at each pass, and a busy month has hundreds.
    struct Measured {
        double width = -1;
        std::string name;
        double height = 0;
    };
    mutable Measured measured_;
};

// Rows of a legend column made and shown together. Qt asks the X server where the pointer is at
// each show of a view into a window under the pointer, and waits for the answer behind what the
// server still has to draw: a row shown on its own paid that round trip. A slice filled before
// it joins its column is shown once, with all its rows.
class CalendarLegendSlice : public ui::View {
    Q_OBJECT
public:
    // The rows in order, each showing a series of the month.
    const std::vector<QPointer<CalendarLegend>>& rows() const { return rows_; }
    // Shows the series (name, colour) from `from` on, as many as the slice has rows, and
    // deletes the rows left over; gives how many it shows.
    std::size_t showSeries(const std::vector<std::pair<std::string, std::string>>& series, std::size_t from);
    // Adds a row after the others.
    void addRow(std::unique_ptr<CalendarLegend> row);

private:
    std::vector<QPointer<CalendarLegend>> rows_;
};

// A new legend row laid out as "CalendarLegendEntry": a dot before the name.
std::unique_ptr<CalendarLegend> loadCalendarLegendEntry();
