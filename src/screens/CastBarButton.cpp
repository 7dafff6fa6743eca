#include "screens/CastBarButton.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/Theme.h"
#include "support/HexColor.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A screen with a corner of waves: the Cast glyph.
class CastGlyph : public ui::Control {
public:
    using ui::Control::Control;

protected:
    void draw(QPainter& painter) override {
        const double side = std::min(bounds().width(), bounds().height());
        QPen pen(tintColor(), side / 12);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double u = side / 24;
        QPainterPath frame;
        frame.moveTo(2 * u, 8 * u);
        frame.lineTo(2 * u, 5 * u);
        frame.lineTo(22 * u, 5 * u);
        frame.lineTo(22 * u, 19 * u);
        frame.lineTo(14 * u, 19 * u);
        painter.drawPath(frame);
        painter.drawArc(QRectF(-6 * u, 11 * u, 16 * u, 16 * u), 0, 90 * 16);
        painter.drawArc(QRectF(-2 * u, 15 * u, 8 * u, 8 * u), 0, 90 * 16);
        painter.setBrush(tintColor());
        painter.drawEllipse(QPointF(2 * u, 19.5 * u), 1.2 * u, 1.2 * u);
    }
};

}  // namespace

void appendCastButton(ui::NavigationItem& item) {
    const double side = ui::theme::size(ui::theme::castButton);
    auto button = std::make_unique<CastGlyph>(ui::Rect(0, 0, side, side));
    button->setTintColor(colorFromHexString("#F96805"));
    ui::BarButtonItems items = item.rightBarButtonItems();
    items.push_back(std::make_shared<ui::BarButtonItem>(std::move(button)));
    item.setRightBarButtonItems(std::move(items));
}
