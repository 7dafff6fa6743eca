#pragma once

#include "platform/ui/core/Font.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/view/View.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class AlertViewStyle { success, error, notice, warning, info, edit, wait, question };
// How an alert comes in and goes away (the kit's raw values: 1, from the top, is its default).
enum class AlertAnimationStyle { noAnimation = 0, topToBottom = 1, bottomToTop = 2, leftToRight = 3, rightToLeft = 4 };
enum class AlertButtonsLayout { horizontal = 0, vertical = 1 };

// The look of an alert of the alert-view kit; the defaults are the kit's own.
struct AlertViewAppearance {
    double shadowOpacity = 0.7;
    double circleTopPosition = 0;
    double circleBackgroundTopPosition = 6;
    double circleHeight = 56;
    double circleIconHeight = 20;
    double titleTop = 30;
    double titleHeight = 25;
    double windowWidth = theme::size(theme::alertWindowWidth);
    double windowHeight = 178;
    double textHeight = 90;
    double textFieldHeight = 45;
    double textViewHeight = 80;
    double buttonHeight = 45;
    QFont titleFont = theme::font(theme::alertTitleFont);
    double titleMinimumScaleFactor = 1;
    QFont textFont = theme::font(theme::alertMessageFont);
    QFont buttonFont = theme::font(theme::alertButtonFont);
    bool showCloseButton = true;
    bool showCircularIcon = true;
    bool shouldAutoDismiss = true;
    double contentViewCornerRadius = 5;
    double fieldCornerRadius = 3;
    double buttonCornerRadius = 3;
    bool hideWhenBackgroundViewIsTapped = false;
    QColor circleBackgroundColor = theme::color(theme::alertCircle);
    QColor contentViewColor = theme::color(theme::alertContent);
    QColor contentViewBorderColor = theme::color(theme::alertBorder);
    QColor titleColor = theme::color(theme::alertTitle);
    bool dynamicAnimatorActive = false;
    bool disableTapGesture = false;
    AlertButtonsLayout buttonsLayout = AlertButtonsLayout::vertical;
    int activityIndicatorStyle = 1;
};

// A button added to an alert.
struct AlertViewButton {
    std::string title;
    std::function<void()> action;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> textColor;
};

// The alert-view kit: a card over a dimmed screen with a round icon of its style, a title,
// a text, the buttons the caller adds and (unless turned off) its own close button. Every
// button closes the alert after its action when the appearance says so.
//
// A shown alert keeps itself alive until it is closed; callers can drop their pointer. While
// it is up it holds the keyboard: Escape presses its cancel button and Enter the one its ring
// marks (the preferred one until Tab or an arrow moves the ring to another).
class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    static std::shared_ptr<AlertView> make(AlertViewAppearance appearance = {});
    ~AlertView();

    const AlertViewAppearance& appearance() const { return appearance_; }
    void addButton(std::string title, std::function<void()> action,
                   std::optional<QColor> backgroundColor = std::nullopt,
                   std::optional<QColor> textColor = std::nullopt);

    // The button Enter presses (by title): none set means the kit's close button when it is
    // shown, else the alert's only button, if it has one. The button Escape presses: none set
    // means the kit's close button, if shown.
    void setPreferredButton(std::string title) { preferredTitle_ = std::move(title); }
    void setCancelButton(std::string title) { cancelTitle_ = std::move(title); }

    // Shows the alert over the key window, centred (also after the window is resized), coming
    // in as `animationStyle` says on the animation clock. `closeButtonTitle` empty means the
    // kit's default ("Done"); `timeout` 0 means no time-out; `colorStyle` replaces the style's
    // colour.
    void showTitle(std::string title, std::string subtitle, AlertViewStyle style,
                   std::string closeButtonTitle = {}, double timeout = 0,
                   std::optional<QColor> colorStyle = std::nullopt,
                   QColor colorTextButton = theme::color(theme::alertButtonText),
                   AlertAnimationStyle animationStyle = AlertAnimationStyle::topToBottom);
    void showError(std::string title, std::string subtitle, std::string closeButtonTitle = {}, double timeout = 0);
    void showSuccess(std::string title, std::string subtitle, std::string closeButtonTitle = {}, double timeout = 0);
    void showWarning(std::string title, std::string subtitle, std::string closeButtonTitle = {}, double timeout = 0);
    void showInfo(std::string title, std::string subtitle, std::string closeButtonTitle = {}, double timeout = 0);
    void showNotice(std::string title, std::string subtitle, std::string closeButtonTitle = {}, double timeout = 0);
    // Closes the alert (programmatic close, and what every button does): it leaves the list
    // of visible alerts at once and goes away with its exit animation; `completion` runs once
    // its view is gone.
    void hideView(std::function<void()> completion = {});
    bool isShowing() const;
    // True from the show until the exit animation has removed the view.
    bool isOnScreen() const { return overlay_ != nullptr && !overlay_->isHidden(); }

    // What is shown, for tests and for people reading the screen.
    const std::string& title() const { return title_; }
    const std::string& subtitle() const { return subtitle_; }
    AlertViewStyle style() const { return style_; }
    QColor styleColor() const;
    // The buttons in the order shown, the kit's close button last when it is shown.
    std::vector<std::string> buttonTitles() const;
    const std::string& closeButtonTitle() const { return closeTitle_; }
    // Presses the first button with that title as a click would; false when there is none.
    bool pressButton(const std::string& title);
    View* view() const { return overlay_; }
    // The card (title, text, buttons) inside view().
    View* contentView() const { return card_; }
    AlertAnimationStyle animationStyle() const { return animation_; }

    // Every alert shown now, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

private:
    explicit AlertView(AlertViewAppearance appearance);
    void build();
    void animateIn();
    void press(std::size_t index);
    std::optional<std::size_t> buttonIndex(const std::string& title) const;
    void keyPressed(int key);
    // The button Enter presses (marked with a ring), if any.
    std::optional<std::size_t> enterIndex() const;
    // Moves the ring to the next (1) or previous (-1) button, round the buttons in the order shown.
    void moveMark(int step);
    void close(std::function<void()> completion);

    AlertViewAppearance appearance_;
    std::vector<AlertViewButton> buttons_;
    std::string title_;
    std::string subtitle_;
    std::string closeTitle_;
    std::optional<std::string> preferredTitle_;
    std::optional<std::string> cancelTitle_;
    AlertViewStyle style_ = AlertViewStyle::success;
    std::optional<QColor> colorStyle_;
    QColor colorTextButton_ = theme::color(theme::alertButtonText);
    AlertAnimationStyle animation_ = AlertAnimationStyle::topToBottom;
    QPointer<View> overlay_;
    QPointer<View> card_;
    QPointer<View> icon_;
    // The buttons as shown (the close button last, when shown), and the ring on Enter's one.
    std::vector<QPointer<View>> buttonViews_;
    QPointer<View> ring_;
    // Where Tab or an arrow put the ring; unset, the preferred button has it.
    std::optional<std::size_t> marked_;
    bool showing_ = false;
};

}  // namespace ui
