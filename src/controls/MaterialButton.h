#pragma once

#include "controls/StyledButton.h"

#include <QColor>

#include <memory>
#include <string>

// A styled button that answers a press with a material effect: a background clipped to the
// button's rounded rectangle fades in, a darker circle grows from the touch point to the
// centre, the button shrinks a little while the finger is down and springs back when it is
// released inside; the background fades out once the touch ends.
//
// The background and the circle are views whose layers sit in the button's layer tree
// (background under the button's layer, circle under the background's); they are no
// subviews.
class MaterialButton : public StyledButton {
    Q_OBJECT
    Q_PROPERTY(QColor materialColor READ materialColor WRITE setMaterialColor)
    Q_PROPERTY(QColor materialPressedColor READ materialPressedColor WRITE setMaterialPressedColor)
    Q_PROPERTY(bool pulseEnable READ pulseEnable WRITE setPulseEnable)
    Q_PROPERTY(bool touchLocationEnable READ touchLocationEnable WRITE setTouchLocationEnable)
    Q_PROPERTY(double materialEffectPercent READ materialEffectPercent WRITE setMaterialEffectPercent)
public:
    explicit MaterialButton(const ui::Rect& frame = {});
    ~MaterialButton() override;

    // The pressed colour every material button starts with.
    static QColor sharedPressedColor();
    // A darker shade of a colour, opaque.
    static QColor darkerColor(const QColor& color);

    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    double pulseDuration() const { return pulseDuration_; }
    void setPulseDuration(double seconds) { pulseDuration_ = seconds; }
    QColor materialColor() const { return materialColor_; }
    // Colours the background and the button, and the circle a darker shade.
    void setMaterialColor(const QColor& color);
    QColor materialPressedColor() const { return materialPressedColor_; }
    void setMaterialPressedColor(const QColor& color);
    bool pulseEnable() const { return pulseEnable_; }
    void setPulseEnable(bool enable) { pulseEnable_ = enable; }
    bool touchLocationEnable() const { return touchLocationEnable_; }
    void setTouchLocationEnable(bool enable) { touchLocationEnable_ = enable; }
    double materialEffectPercent() const { return materialEffectPercent_; }
    // Stores 1.1 times the value: the circle's side as a part of the button's width.
    void setMaterialEffectPercent(double percent);

    ui::View& materialPressedView() const { return *materialPressedView_; }
    ui::View& materialBackgroundView() const { return *materialBackgroundView_; }

    void scaleToSmall();
    void scaleAnimation();
    void scaleToDefault();
    void layoutPressedView();
    void layoutSubviews() override;

    bool beginTracking(const ui::Touch& touch) override;
    void endTracking(const ui::Touch* touch) override;
    void cancelTracking() override;

private:
    void setupMaterialViews();
    void animateLayerScale(const std::string& key, double width, double height);
    void fadeOutBackground();

    double animationDuration_ = 0.6;
    double pulseDuration_ = 0.2;
    QColor materialColor_;
    QColor materialPressedColor_;
    bool pulseEnable_ = true;
    bool touchLocationEnable_ = true;
    double materialEffectPercent_ = 0.9;
    std::unique_ptr<ui::View> materialPressedView_;
    std::unique_ptr<ui::View> materialBackgroundView_;
};
