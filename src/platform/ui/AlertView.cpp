/*
 * Shows a modal card with a title, text and buttons over a dimmed overlay, placed in the key
 * window or, when there is none, as a top-level view. A static registry holds a shared_ptr to each
 * shown alert and keeps it alive until close. showTitle stores the texts, registers the alert,
 * builds the overlay, fades it in and may schedule a timeout. Buttons call press with an index,
 * where the index equal to the button count means the close button. showTitle, press and close use
 * shared_from_this, so the alert must already be owned by a shared_ptr, as make provides.
 */
#include "platform/ui/AlertView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ui {
namespace {

// A function-local static, built on first use. It owns the shown alerts, so a caller may drop its
// own pointer while the alert stays up.
std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
    static std::vector<std::shared_ptr<AlertView>> list;
    return list;
}

// The round badge with the style's symbol above the card.
class CircleIcon : public View {
public:
    // The frame is a square whose side is the diameter. iconHeight sets the glyph's span, not the
    // disc's size.
    CircleIcon(const Rect& frame, QColor background, QColor color, AlertViewStyle style, double iconHeight)
        : View(frame), background_(std::move(background)), color_(std::move(color)), style_(style), icon_(iconHeight) {}

protected:
    // Paints a disc in the background colour, then a style-coloured disc inset by 4 on each side,
    // which leaves a 4-point ring. A white 3-point glyph is drawn last, spanning iconHeight around
    // the centre: with iconHeight 20, h is 10 and the cross runs from 10 points above-left of the
    // centre to 10 points below-right.
    void draw(QPainter& p) override {
        const QRectF outer(0, 0, width(), height());
        p.setPen(Qt::NoPen);
        p.setBrush(background_);
        p.drawEllipse(outer);
        p.setBrush(color_);
        p.drawEllipse(outer.adjusted(4, 4, -4, -4));
        const QPointF c = outer.center();
        const double h = icon_ / 2;
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        switch (style_) {
        case AlertViewStyle::error:
            p.drawLine(QPointF(c.x() - h, c.y() - h), QPointF(c.x() + h, c.y() + h));
            p.drawLine(QPointF(c.x() + h, c.y() - h), QPointF(c.x() - h, c.y() + h));
            break;
        // The check mark runs from the left middle down to a point h/3 left of centre and 0.7h
        // below it, then up to 0.7h above the right edge.
        case AlertViewStyle::success: {
            QPainterPath tick;
            tick.moveTo(c.x() - h, c.y());
            tick.lineTo(c.x() - h / 3, c.y() + h * 0.7);
            tick.lineTo(c.x() + h, c.y() - h * 0.7);
            p.drawPath(tick);
            break;
        }
        // An exclamation mark: a stroke from the top to a third below the centre, and a dot at the
        // bottom.
        case AlertViewStyle::warning:
        case AlertViewStyle::notice:
            p.drawLine(QPointF(c.x(), c.y() - h), QPointF(c.x(), c.y() + h / 3));
            p.drawPoint(QPointF(c.x(), c.y() + h));
            break;
        // The remaining styles get the glyph flipped: a dot on top and a stroke below.
        default:
            p.drawPoint(QPointF(c.x(), c.y() - h));
            p.drawLine(QPointF(c.x(), c.y() - h / 3), QPointF(c.x(), c.y() + h));
            break;
        }
    }

private:
    QColor background_;
    QColor color_;
    AlertViewStyle style_;
    double icon_;
};

// Maps each style to its theme colour; a value outside the enum falls back to the info colour.
QColor colorOf(AlertViewStyle style) {
    switch (style) {
    case AlertViewStyle::success: return theme::color(theme::alertSuccess);
    case AlertViewStyle::error: return theme::color(theme::alertError);
    case AlertViewStyle::notice: return theme::color(theme::alertNotice);
    case AlertViewStyle::warning: return theme::color(theme::alertWarning);
    case AlertViewStyle::info: return theme::color(theme::alertInfo);
    case AlertViewStyle::edit: return theme::color(theme::alertEdit);
    case AlertViewStyle::wait: return theme::color(theme::alertWait);
    case AlertViewStyle::question: return theme::color(theme::alertQuestion);
    }
    return theme::color(theme::alertInfo);
}

}  // namespace

// Hands out the alert already owned by a shared_ptr, which its later shared_from_this calls need.
std::shared_ptr<AlertView> AlertView::make(AlertViewAppearance appearance) {
    return std::shared_ptr<AlertView>(new AlertView(std::move(appearance)));
}

AlertView::AlertView(AlertViewAppearance appearance) : appearance_(std::move(appearance)) {}

// Defers deleting an overlay that still exists, so no view is destroyed while it is handling an
// event.
AlertView::~AlertView() {
    if (overlay_) deleteViewLater(overlay_.data());
}

// Unset colours are resolved only when the card is built, to the style colour and the button text
// colour.
void AlertView::addButton(std::string title, std::function<void()> action, std::optional<QColor> backgroundColor,
                          std::optional<QColor> textColor) {
    buttons_.push_back({std::move(title), std::move(action), backgroundColor, textColor});
}

// An explicit colour passed to showTitle wins over the style's theme colour.
QColor AlertView::styleColor() const { return colorStyle_ ? *colorStyle_ : colorOf(style_); }

// Lists titles in the order they are laid out, with the close button last when it is shown.
std::vector<std::string> AlertView::buttonTitles() const {
    std::vector<std::string> titles;
    for (const auto& b : buttons_) titles.push_back(b.title);
    if (appearance_.showCloseButton) titles.push_back(closeTitle_);
    return titles;
}

bool AlertView::isShowing() const { return showing_; }

// Calling this again on a shown alert rebuilds it without registering it twice. The trailing int
// is ignored.
void AlertView::showTitle(std::string title, std::string subtitle, AlertViewStyle style, std::string closeButtonTitle,
                          double timeout, std::optional<QColor> colorStyle, QColor colorTextButton, int) {
    title_ = std::move(title);
    subtitle_ = std::move(subtitle);
    style_ = style;
    // An empty close title becomes "Done".
    closeTitle_ = closeButtonTitle.empty() ? std::string("Done") : std::move(closeButtonTitle);
    colorStyle_ = colorStyle;
    colorTextButton_ = colorTextButton;
    if (!showing_) {
        showing_ = true;
        shownAlerts().push_back(shared_from_this());
    }
    // build replaces any overlay from an earlier call.
    build();
    View* overlay = overlay_;
    // Fades in from fully transparent over 0.2 seconds.
    overlay->setAlpha(0);
    View::animate(0.2, [overlay] { overlay->setAlpha(1); });
    // The timeout is in seconds: 2.5 becomes 2500 ms. Zero or less keeps the alert until a button
    // closes it. The timer holds a weak pointer, so it neither keeps the alert alive nor acts
    // after it is gone, and close ignores an alert that is already hidden.
    if (timeout > 0) {
        std::weak_ptr<AlertView> weak = weak_from_this();
        dispatch::asyncAfter(std::chrono::milliseconds(static_cast<long>(timeout * 1000)), [weak] {
            if (auto self = weak.lock()) self->hideView();
        });
    }
}

// Each helper only fixes the style passed to showTitle.
void AlertView::showError(std::string title, std::string subtitle, std::string closeButtonTitle, double timeout) {
    showTitle(std::move(title), std::move(subtitle), AlertViewStyle::error, std::move(closeButtonTitle), timeout);
}
void AlertView::showSuccess(std::string title, std::string subtitle, std::string closeButtonTitle, double timeout) {
    showTitle(std::move(title), std::move(subtitle), AlertViewStyle::success, std::move(closeButtonTitle), timeout);
}
void AlertView::showWarning(std::string title, std::string subtitle, std::string closeButtonTitle, double timeout) {
    showTitle(std::move(title), std::move(subtitle), AlertViewStyle::warning, std::move(closeButtonTitle), timeout);
}
void AlertView::showInfo(std::string title, std::string subtitle, std::string closeButtonTitle, double timeout) {
    showTitle(std::move(title), std::move(subtitle), AlertViewStyle::info, std::move(closeButtonTitle), timeout);
}
void AlertView::showNotice(std::string title, std::string subtitle, std::string closeButtonTitle, double timeout) {
    showTitle(std::move(title), std::move(subtitle), AlertViewStyle::notice, std::move(closeButtonTitle), timeout);
}

// Rebuilds the whole overlay from the stored texts, buttons and appearance. Example: without the
// icon top is 12; with titleHeight 25, textHeight 40 and three vertical buttons of height 45, the
// buttons take 3 × 50 = 150 and the card is 12+25+6+40+10+150+9 = 252 high.
void AlertView::build() {
    if (overlay_) deleteViewLater(overlay_.data());
    const AlertViewAppearance& a = appearance_;
    Window* window = Window::keyWindow();
    // Uses the key window's bounds when there is a key window, else the main screen's.
    const Rect screen = window ? window->bounds() : mainScreenBounds();
    auto overlay = std::make_unique<View>(screen);
    overlay->setAutoresizingMask(autoresizing::flexibleWidth | autoresizing::flexibleHeight);
    QColor dim = Qt::black;
    // The dimming alpha comes from shadowOpacity.
    dim.setAlphaF(static_cast<float>(a.shadowOpacity));
    overlay->setBackgroundColor(dim);

    // Card height: the title and text areas, then the buttons stacked (or in one row).
    const double width = a.windowWidth;
    auto titleLabel = std::make_unique<Label>();
    titleLabel->setText(title_);
    titleLabel->setFont(a.titleFont);
    titleLabel->setTextColor(a.titleColor);
    titleLabel->setTextAlignment(TextAlignment::center);
    // The title shrinks only when its minimum scale is below 1.
    titleLabel->setAdjustsFontSizeToFitWidth(a.titleMinimumScaleFactor < 1);
    titleLabel->setMinimumScaleFactor(a.titleMinimumScaleFactor);
    auto text = std::make_unique<Label>();
    text->setText(subtitle_);
    text->setFont(a.textFont);
    text->setTextColor(a.titleColor);
    text->setTextAlignment(TextAlignment::center);
    text->setNumberOfLines(0);
    // An empty subtitle takes no height. Other text is measured within the card's 12-point side
    // margins, rounded up and capped at textHeight.
    const double textHeight =
        subtitle_.empty() ? 0 : std::min(a.textHeight, std::ceil(text->sizeThatFits(Size(width - 24, 0)).height()));

    struct Entry {
        std::string title;
        QColor background;
        QColor color;
        std::size_t index;
    };
    // Each entry remembers its index into buttons_. The close entry takes buttons_.size(), which
    // press treats as close.
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        entries.push_back({buttons_[i].title, buttons_[i].backgroundColor.value_or(styleColor()),
                           buttons_[i].textColor.value_or(colorTextButton_), i});
    if (a.showCloseButton) entries.push_back({closeTitle_, styleColor(), colorTextButton_, buttons_.size()});
    const bool vertical = a.buttonsLayout == AlertButtonsLayout::vertical;
    // Vertical: each button adds its height plus a 5-point gap. Horizontal: a single row of that
    // height.
    const double buttonsHeight =
        entries.empty() ? 0
                        : (vertical ? static_cast<double>(entries.size()) * (a.buttonHeight + 5) : a.buttonHeight + 5);
    // The title starts lower when the circular icon sits above the card.
    const double top = a.showCircularIcon ? a.titleTop : 12;
    const double height = std::max(top + a.titleHeight + 6 + textHeight + 10 + buttonsHeight + 9, 0.0);

    // Centres the card on the screen.
    const double x = (screen.width() - width) / 2;
    const double y = (screen.height() - height) / 2;
    auto card = std::make_unique<View>(Rect(x, y, width, height));
    card->setBackgroundColor(a.contentViewColor);
    card->layer().setCornerRadius(a.contentViewCornerRadius);
    card->layer().setBorderWidth(0.5);
    card->layer().setBorderColor(a.contentViewBorderColor);
    titleLabel->setFrame(Rect(12, top, width - 24, a.titleHeight));
    card->addSubview(std::move(titleLabel));
    text->setFrame(Rect(12, top + a.titleHeight + 6, width - 24, textHeight));
    card->addSubview(std::move(text));
    double by = top + a.titleHeight + 6 + textHeight + 10;
    // In a row, the inner width less the 4-point gaps is split evenly: width 280 with two entries
    // gives (280−24−5)/2 = 125.5. The max keeps the divisor at least 1 when there are no entries.
    const double rowWidth = vertical ? width - 24 : (width - 24 - 5 * (double(entries.size()) - 1)) / double(std::max<std::size_t>(1, entries.size()));
    double bx = 12;
    // Buttons hold only a weak pointer, so a tap after the alert is gone does nothing.
    std::weak_ptr<AlertView> weak = weak_from_this();
    for (const auto& e : entries) {
        auto button = std::make_unique<Button>(Rect(bx, by, rowWidth, a.buttonHeight));
        button->setTitle(e.title);
        button->setTitleFont(a.buttonFont);
        button->setTitleColor(e.color);
        button->setBackgroundColor(e.background);
        button->layer().setCornerRadius(a.buttonCornerRadius);
        const std::size_t index = e.index;
        button->addTarget([weak, index](Control&) {
            if (auto self = weak.lock()) self->press(index);
        }, ControlEvent::touchUpInside);
        card->addSubview(std::move(button));
        if (vertical) by += a.buttonHeight + 5;
        else bx += rowWidth + 5;
    }
    View* cardView = overlay->addSubview(std::move(card));
    // The badge's diameter is circleHeight + 8. It is centred across the screen and placed across
    // the card's top edge, moved by the two top offsets.
    if (a.showCircularIcon) {
        const double d = a.circleHeight + 8;
        const double cy = cardView->frame().top() - d / 2 + a.circleTopPosition + a.circleBackgroundTopPosition - 6;
        overlay->addSubview(std::make_unique<CircleIcon>(Rect(screen.width() / 2 - d / 2, cy, d, d),
                                                         a.circleBackgroundColor, styleColor(), style_,
                                                         a.circleIconHeight));
    }
    // Inside a window the overlay becomes a subview. Without one it is shown as its own top-level
    // view, which close later deletes.
    if (window) {
        overlay_ = window->addSubview(std::move(overlay));
    } else {
        overlay_ = overlay.release();
        overlay_->show();
    }
}

// Added buttons are searched first, so one titled like the close button is pressed instead of it.
// The close title matches only while the close button is shown.
bool AlertView::pressButton(const std::string& title) {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].title == title) {
            press(i);
            return true;
        }
    }
    if (appearance_.showCloseButton && title == closeTitle_) {
        press(buttons_.size());
        return true;
    }
    return false;
}

// An added button runs its action and hides only when shouldAutoDismiss is set; any other index
// hides.
void AlertView::press(std::size_t index) {
    auto keep = shared_from_this();  // an action may drop the last outside reference
    if (index < buttons_.size()) {
        auto action = buttons_[index].action;
        if (action) action();
        if (appearance_.shouldAutoDismiss) hideView();
    } else {
        hideView();
    }
}

void AlertView::hideView() { close(); }

// Returns early when not showing, so repeated calls, such as a timeout after a tap, do nothing.
// The local self keeps the alert alive after it is erased from the registry, which may hold the
// last reference.
void AlertView::close() {
    if (!showing_) return;
    showing_ = false;
    if (overlay_) {
        overlay_->setHidden(true);
        // An overlay inside a window is detached; a top-level one is deleted later.
        if (overlay_->parentWidget()) overlay_->removeFromSuperview();
        else deleteViewLater(overlay_.data());
    }
    auto& list = shownAlerts();
    auto self = shared_from_this();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
}

// Returns a copy, so closing an alert while iterating the result leaves the copy intact.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shownAlerts(); }

}  // namespace ui
