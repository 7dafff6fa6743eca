#pragma once

#include "platform/ui/Control.h"

namespace media {

// A thin progress track; a click moves the position and sends valueChanged.
class SeekBar : public ui::Control {
    Q_OBJECT
public:
    explicit SeekBar(const ui::Rect& frame = {});
    // 0 to 1.
    double value() const { return value_; }
    void setValue(double value);

protected:
    void draw(QPainter& painter) override;
    void tapped(ui::Point location) override;

private:
    double value_ = 0;
};

}  // namespace media
