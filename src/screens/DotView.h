#pragma once

#include "platform/ui/View.h"

#include <QColor>

#include <string_view>

// A round colour mark: a series' dot in a day cell and in the legend. It draws an antialiased
// circle of the largest diameter its bounds allow, in its colour, inside a thin light outline
// that keeps dark colours visible on the dark screen.
class DotView : public ui::View {
    Q_OBJECT
public:
    explicit DotView(const ui::Rect& frame = {});
    // Takes the colour of a "#"-prefixed hexadecimal text.
    void setColor(std::string_view colorText);
    const QColor& color() const { return color_; }
    // The outline: a light line, its width for a dot of this diameter.
    static QColor outlineColor();
    static double outlineWidth(double diameter);

    ui::Size intrinsicContentSize() const override { return size_; }
    void setFixedDotSize(ui::Size size);

protected:
    void draw(QPainter& painter) override;

private:
    ui::Size size_{6, 6};
    QColor color_;
};
