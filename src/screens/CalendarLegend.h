#pragma once

#include "platform/ui/Label.h"
#include "screens/DotView.h"

#include <QPointer>

#include <memory>
#include <string>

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

// A new legend row laid out as "CalendarLegendEntry": a dot before the name.
std::unique_ptr<CalendarLegend> loadCalendarLegendEntry();
