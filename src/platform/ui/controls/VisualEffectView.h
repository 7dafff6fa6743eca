#pragma once

#include "platform/ui/view/View.h"

namespace ui {

// Blur styles of the system kit, by their raw values.
enum class BlurStyle { extraLight = 0, light = 1, dark = 2, regular = 4, prominent = 5 };

// A translucent material over what lies behind it. The desktop draws the blur style as a
// tinted veil; subviews go into contentView().
class VisualEffectView : public View {
    Q_OBJECT
public:
    explicit VisualEffectView(BlurStyle style = BlurStyle::light, const Rect& frame = {});

    BlurStyle effect() const { return style_; }
    void setEffect(BlurStyle style);
    View* contentView() const { return content_; }

    void layoutSubviews() override;

protected:
    void draw(QPainter& painter) override;

private:
    BlurStyle style_;
    View* content_ = nullptr;
};

}  // namespace ui
