#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Label.h"

#include <QFont>
#include <QImage>

#include <map>
#include <string>

namespace ui {

// A push button: title, title colour and image per state; a click sends touchUpInside.
class Button : public Control {
    Q_OBJECT
public:
    explicit Button(const Rect& frame = {});

    // The title for the state; a state without its own falls back to the normal one.
    std::string title(ControlState state = ControlState::normal) const;
    void setTitle(std::string title, ControlState state = ControlState::normal);
    // The title shown now, for the current state.
    std::string currentTitle() const { return title(state()); }
    QColor titleColor(ControlState state = ControlState::normal) const;
    void setTitleColor(const QColor& color, ControlState state = ControlState::normal);
    QImage image(ControlState state = ControlState::normal) const;
    void setImage(const QImage& image, ControlState state = ControlState::normal);
    QFont titleFont() const { return font_; }
    void setTitleFont(const QFont& font);
    TextAlignment contentAlignment() const { return alignment_; }
    void setContentAlignment(TextAlignment alignment);

    Size sizeThatFits(Size size) const override;

protected:
    void draw(QPainter& painter) override;

private:
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, QColor> colors_;
    std::map<ControlState, QImage> images_;
    QFont font_;
    TextAlignment alignment_ = TextAlignment::center;
};

}  // namespace ui
