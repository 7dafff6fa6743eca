#pragma once

#include "platform/ui/controllers/AlertView.h"

#include <QColor>

namespace ui {

// The colour of an alert of that style: its round badge and its buttons.
QColor alertStyleColor(AlertViewStyle style);

// The round badge with the style's symbol that stands above an alert's card, half over it.
class AlertIcon : public View {
public:
    AlertIcon(const Rect& frame, QColor background, QColor color, AlertViewStyle style, double iconHeight);

protected:
    void draw(QPainter& painter) override;

private:
    QColor background_;
    QColor color_;
    AlertViewStyle style_;
    double icon_;
};

}  // namespace ui
