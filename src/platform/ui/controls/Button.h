#pragma once

#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"

#include <QFont>
#include <QImage>
#include <QRectF>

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
    // Room kept free inside the button's edges: the image and the title stand within the rest.
    EdgeInsets contentEdgeInsets() const { return insets_; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    // A title wider than its room is drawn in a smaller font, one point at a time down to this
    // share of the title font's size, before it is cut; 0 (the default) never shrinks it.
    double titleMinimumScaleFactor() const { return minimumScale_; }
    void setTitleMinimumScaleFactor(double factor);
    // The title as drawn now, and its font: cut in the middle with "…" where it does not fit
    // its room even in the smallest font allowed.
    std::string shownTitle() const;
    QFont shownTitleFont() const;

    Size sizeThatFits(Size size) const override;

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;
    void draw(QPainter& painter) override;

private:
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, QColor> colors_;
    std::map<ControlState, QImage> images_;
    // The bounds less the insets, and where the title goes within them (right of the image).
    QRectF contentArea() const;
    QRectF titleArea() const;
    QFont fittingFont(const QString& text, double width) const;
    QFont font_;
    TextAlignment alignment_ = TextAlignment::center;
    EdgeInsets insets_;
    double minimumScale_ = 0;
};

}  // namespace ui
