#pragma once

#include "controls/AnimatableButton.h"

#include <QColor>

// An animatable button whose border, corner rounding and shadow are properties (settable by
// name); each assignment is written straight to the layer. The getters give what was
// assigned, not what the layer holds.
class StyledButton : public AnimatableButton {
    Q_OBJECT
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius)
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor)
    Q_PROPERTY(double shadowRadius READ shadowRadius WRITE setShadowRadius)
    Q_PROPERTY(double shadowOpacity READ shadowOpacity WRITE setShadowOpacity)
    Q_PROPERTY(double shadowOffsetY READ shadowOffsetY WRITE setShadowOffsetY)
public:
    explicit StyledButton(const ui::Rect& frame = {});

    QColor borderColor() const { return borderColor_; }
    void setBorderColor(const QColor& color);
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width);
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);
    QColor shadowColor() const { return shadowColor_; }
    void setShadowColor(const QColor& color);
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double radius);
    double shadowOpacity() const { return shadowOpacity_; }
    // The layer keeps it in single precision; the property keeps what was given.
    void setShadowOpacity(double opacity);
    double shadowOffsetY() const { return shadowOffsetY_; }
    // Only the height of the layer's shadow offset; its width stays.
    void setShadowOffsetY(double offset);

private:
    QColor borderColor_;
    double borderWidth_ = 0;
    double cornerRadius_ = 0;
    QColor shadowColor_;
    double shadowRadius_ = 0;
    double shadowOpacity_ = 0;
    double shadowOffsetY_ = 0;
};
