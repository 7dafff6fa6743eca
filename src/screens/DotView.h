#pragma once

#include "platform/ui/View.h"

#include <string_view>

// A round colour mark: a series' dot in a day cell and in the legend.
class DotView : public ui::View {
    Q_OBJECT
public:
    explicit DotView(const ui::Rect& frame = {});
    // Paints the view in the colour of a "#"-prefixed hexadecimal text and makes it round.
    void setColor(std::string_view colorText);
    ui::Size intrinsicContentSize() const override { return size_; }
    void setFixedDotSize(ui::Size size);

private:
    ui::Size size_{6, 6};
};
