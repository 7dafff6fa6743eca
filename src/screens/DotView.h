#pragma once

#include "platform/ui/view/View.h"

#include <QColor>
#include <QPointF>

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

    // Draws a dot of `color` as a dot view of `size` whose top left stands at `origin` draws
    // itself.
    static void drawDot(QPainter& painter, QPointF origin, ui::Size size, const QColor& color);
    // The dot of `color` and `size` drawn on a picture for a painter of `scale` (device pixels
    // per point), once per colour, size and scale: kept in Qt's pixmap cache, for views that
    // draw hundreds of dots (an antialiased circle is costly to rasterise each time). Drawn at
    // an origin the painter maps to a whole device pixel with that plain scale, it gives
    // drawDot's pixels.
    static QPixmap dotPicture(const QColor& color, ui::Size size, double scale);

    ui::Size intrinsicContentSize() const override { return size_; }
    void setFixedDotSize(ui::Size size);

protected:
    void draw(QPainter& painter) override;

private:
    ui::Size size_{6, 6};
    QColor color_;
};
