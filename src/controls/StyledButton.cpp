/*
 * Keeps each border, corner and shadow property in a field and writes it to the layer at once; the
 * constructor starts both colours clear.
 */
#include "controls/StyledButton.h"

#include "platform/ui/core/SystemColors.h"

StyledButton::StyledButton(const ui::Rect& frame)
    : AnimatableButton(frame), borderColor_(ui::systemColor::clear()), shadowColor_(ui::systemColor::clear()) {}

void StyledButton::setBorderColor(const QColor& color) {
    borderColor_ = color;
    layer().setBorderColor(borderColor_);
}

void StyledButton::setBorderWidth(double width) {
    borderWidth_ = width;
    layer().setBorderWidth(borderWidth_);
}

void StyledButton::setCornerRadius(double radius) {
    cornerRadius_ = radius;
    layer().setCornerRadius(cornerRadius_);
}

void StyledButton::setShadowColor(const QColor& color) {
    shadowColor_ = color;
    layer().setShadowColor(shadowColor_);
}

void StyledButton::setShadowRadius(double radius) {
    shadowRadius_ = radius;
    layer().setShadowRadius(shadowRadius_);
}

void StyledButton::setShadowOpacity(double opacity) {
    shadowOpacity_ = opacity;
    layer().setShadowOpacity(static_cast<float>(shadowOpacity_));
}

void StyledButton::setShadowOffsetY(double offset) {
    shadowOffsetY_ = offset;
    // Reads the layer's current offset so that only its height changes and its width is kept.
    const ui::Size current = layer().shadowOffset();
    layer().setShadowOffset(ui::Size(current.width(), shadowOffsetY_));
}
