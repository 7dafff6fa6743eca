#pragma once

#include "controls/Animatable.h"
#include "controls/SpringEngine.h"
#include "platform/ui/controls/Button.h"

#include <QString>

#include <memory>

// A button that animates itself with the spring engine. It keeps the animation settings
// (readable and writable by name, for the scenes that build it) and hands its life-cycle
// events and its four animate operations to an engine it creates on first need.
//
// Scenes built in code call awakeFromNib() once they have set the properties; the first
// layout pass runs once control returns to the event loop, as it does for a loaded scene.
class AnimatableButton : public ui::Button, public Animatable {
    Q_OBJECT
    Q_PROPERTY(bool autostart READ autostart WRITE setAutostart)
    Q_PROPERTY(bool autohide READ autohide WRITE setAutohide)
    Q_PROPERTY(QString animation READ animation WRITE setAnimation)
    Q_PROPERTY(double force READ force WRITE setForce)
    Q_PROPERTY(double delay READ delay WRITE setDelay)
    Q_PROPERTY(double duration READ duration WRITE setDuration)
    Q_PROPERTY(double damping READ damping WRITE setDamping)
    Q_PROPERTY(double velocity READ velocity WRITE setVelocity)
    Q_PROPERTY(float repeatCount READ repeatCount WRITE setRepeatCount)
    Q_PROPERTY(double x READ offsetX WRITE setOffsetX)
    Q_PROPERTY(double y READ offsetY WRITE setOffsetY)
    Q_PROPERTY(double scaleX READ scaleX WRITE setScaleX)
    Q_PROPERTY(double scaleY READ scaleY WRITE setScaleY)
    Q_PROPERTY(double rotate READ rotate WRITE setRotate)
    Q_PROPERTY(QString curve READ curve WRITE setCurve)
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(bool animateFrom READ animateFrom WRITE setAnimateFrom)
public:
    explicit AnimatableButton(const ui::Rect& frame = {});
    ~AnimatableButton() override;

    bool autostart() const { return settings_.autostart; }
    void setAutostart(bool value) { settings_.autostart = value; }
    bool autohide() const { return settings_.autohide; }
    void setAutohide(bool value) { settings_.autohide = value; }
    QString animation() const { return QString::fromStdString(settings_.animation); }
    void setAnimation(const QString& value) { settings_.animation = value.toStdString(); }
    double force() const { return settings_.force; }
    void setForce(double value) { settings_.force = value; }
    double delay() const { return settings_.delay; }
    void setDelay(double value) { settings_.delay = value; }
    double duration() const { return settings_.duration; }
    void setDuration(double value) { settings_.duration = value; }
    double damping() const { return settings_.damping; }
    void setDamping(double value) { settings_.damping = value; }
    double velocity() const { return settings_.velocity; }
    void setVelocity(double value) { settings_.velocity = value; }
    float repeatCount() const { return settings_.repeatCount; }
    void setRepeatCount(float value) { settings_.repeatCount = value; }
    // Set by name as "x" and "y"; in code they keep clear of the widget's own x() and y().
    double offsetX() const { return settings_.x; }
    void setOffsetX(double value) { settings_.x = value; }
    double offsetY() const { return settings_.y; }
    void setOffsetY(double value) { settings_.y = value; }
    double scaleX() const { return settings_.scaleX; }
    void setScaleX(double value) { settings_.scaleX = value; }
    double scaleY() const { return settings_.scaleY; }
    void setScaleY(double value) { settings_.scaleY = value; }
    double rotate() const { return settings_.rotate; }
    void setRotate(double value) { settings_.rotate = value; }
    QString curve() const { return QString::fromStdString(settings_.curve); }
    void setCurve(const QString& value) { settings_.curve = value.toStdString(); }
    double opacity() const { return settings_.opacity; }
    void setOpacity(double value) { settings_.opacity = value; }
    bool animateFrom() const { return settings_.animateFrom; }
    void setAnimateFrom(bool value) { settings_.animateFrom = value; }

    AnimationSettings& animationSettings() override { return settings_; }
    ui::View& animatedView() override { return *this; }
    void animate() override;
    void animateNext(std::function<void()> completion) override;
    void animateTo() override;
    void animateToNext(std::function<void()> completion) override;

    // Hides the button when `autohide` is set.
    virtual void awakeFromNib();
    void layoutSubviews() override;

    // The engine, created on first use.
    SpringEngine& spring();
    bool hasSpring() const { return spring_ != nullptr; }

private:
    void run(bool animateFrom, std::function<void()> completion);
    AnimationSettings settings_;
    std::unique_ptr<SpringEngine> spring_;
};
