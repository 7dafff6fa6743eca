#include "platform/ui/controllers/AlertController.h"

#include "platform/ui/controllers/AlertIcon.h"
#include "platform/ui/controllers/AlertView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/controllers/DefaultButtonMark.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/focus/KeyboardHold.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/LayoutView.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/controls/VisualEffectView.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

constexpr double kButtonHeight = theme::size(theme::systemAlertButtonHeight);
constexpr double kPanelWidth = theme::size(theme::systemAlertWidth);
// A button's title keeps this far from its edges, clear of the ring that marks the preferred
// action, and shrinks (down to three quarters of its size) before it is cut, as the phone's
// sheet does: "TODOS LOS ENLACES - VER/DESCARGAR" shows whole in a 320-point window.
constexpr double kActionTitleMargin = 12;
constexpr double kActionTitleMinimumScale = 0.75;
// An alert (not a sheet) wears the kit's error style: what the app asks in an alert is what to
// do about something that went wrong.
constexpr AlertViewStyle kAlertStyle = AlertViewStyle::error;

// The actions' indexes in the order their buttons are shown: sheets list cancel last, as the
// phone does; alerts keep the order of adding.
std::vector<std::size_t> shownOrder(AlertController::Style style, const std::vector<AlertAction>& actions) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (style == AlertController::Style::alert || actions[i].style != AlertActionStyle::cancel) order.push_back(i);
    if (style == AlertController::Style::actionSheet)
        for (std::size_t i = 0; i < actions.size(); ++i)
            if (actions[i].style == AlertActionStyle::cancel) order.push_back(i);
    return order;
}

// The name of an alert's round badge, a child of its backdrop.
constexpr const char* kBadgeName = "alertBadge";

void buildAlertCard(AlertController& alert, View& backdrop, VisualEffectView& panel) {
    // The alert-view kit's card, laid out as `AlertView` lays out its own alerts (the kit's
    // default appearance), so every alert of the app looks alike.
    const AlertViewAppearance a;
    View* content = panel.contentView();
    for (View* child : content->subviews()) child->removeFromSuperview();
    const Rect screen = backdrop.bounds();
    const double width = a.windowWidth;
    const double textWidth = width - 24;
    constexpr double titleGap = 4, textGap = 8, buttonGap = 5, foot = 10, screenMargin = 20;

    auto title = std::make_unique<Label>();
    title->setText(alert.alertTitle());
    title->setFont(a.titleFont);
    title->setTextColor(a.titleColor);
    title->setTextAlignment(TextAlignment::center);
    title->setNumberOfLines(0);
    const double titleHeight = std::max(a.titleHeight, std::ceil(title->sizeThatFits(Size(textWidth, 0)).height()));
    auto text = std::make_unique<Label>();
    text->setText(alert.message());
    text->setFont(a.textFont);
    text->setTextColor(a.titleColor);
    text->setTextAlignment(TextAlignment::center);
    text->setNumberOfLines(0);
    const double naturalTextHeight = alert.message().empty() ? 0 : std::ceil(text->sizeThatFits(Size(textWidth, 0)).height());

    const std::vector<AlertAction>& actions = alert.actions();
    const std::vector<std::size_t> order = shownOrder(AlertController::Style::alert, actions);
    const double rows = static_cast<double>(order.size());
    const double buttonsHeight = rows == 0 ? 0 : rows * a.buttonHeight + (rows - 1) * buttonGap;
    const double top = a.titleTop;
    const double iconOverhang = (a.circleHeight + 8) / 2;
    const double fixedHeight = top + titleHeight + titleGap + textGap + buttonsHeight + foot;
    // A longer text takes the room the window has and scrolls beyond it.
    const double room = std::max(a.textHeight, screen.height() - 2 * screenMargin - iconOverhang - fixedHeight);
    const double textHeight = std::min(naturalTextHeight, std::floor(room));
    const double height = std::max(a.windowHeight, fixedHeight + textHeight);
    panel.setFrame(Rect((screen.width() - width) / 2, (screen.height() - height) / 2, width, height));

    title->setFrame(Rect(12, top, textWidth, titleHeight));
    content->addSubview(std::move(title));
    const Rect textArea(12, top + titleHeight + titleGap, textWidth, textHeight);
    if (naturalTextHeight <= textHeight) {
        text->setFrame(textArea);
        content->addSubview(std::move(text));
    } else {
        auto scroller = std::make_unique<ScrollView>(textArea);
        scroller->setContentSize(Size(textWidth, naturalTextHeight));
        text->setFrame(Rect(0, 0, textWidth, naturalTextHeight));
        scroller->addSubview(std::move(text));
        content->addSubview(std::move(scroller));
    }

    const QColor colour = alertStyleColor(kAlertStyle);
    double y = height - foot - buttonsHeight;
    for (std::size_t i : order) {
        auto button = std::make_unique<Button>(Rect(12, y, textWidth, a.buttonHeight));
        button->setTitle(actions[i].title);
        button->setTitleFont(a.buttonFont);
        button->setTitleColor(theme::color(theme::alertButtonText));
        button->setBackgroundColor(actions[i].style == AlertActionStyle::destructive
                                       ? theme::color(theme::destructiveAction)
                                       : colour);
        button->layer().setCornerRadius(a.buttonCornerRadius);
        button->setContentEdgeInsets({0, kActionTitleMargin, 0, kActionTitleMargin});
        button->setTitleMinimumScaleFactor(kActionTitleMinimumScale);
        button->addTarget([&alert, i](Control&) { alert.pressAction(i); }, ControlEvent::touchUpInside);
        Button* added = content->addSubview(std::move(button));
        if (alert.preferredAction() == i)
            markDefaultButton(*content, added->frame(), 3, a.buttonCornerRadius, theme::color(theme::defaultButtonMark));
        y += a.buttonHeight + buttonGap;
    }

    // The badge of the kit's error style, half over the card's top edge.
    const double d = a.circleHeight + 8;
    const Rect badgeFrame(screen.width() / 2 - d / 2,
                          panel.frame().top() - d / 2 + a.circleTopPosition + a.circleBackgroundTopPosition - 6, d, d);
    if (auto* badge = backdrop.findChild<AlertIcon*>(QLatin1String(kBadgeName), Qt::FindDirectChildrenOnly)) {
        badge->setFrame(badgeFrame);
    } else {
        auto made = std::make_unique<AlertIcon>(badgeFrame, a.circleBackgroundColor, colour, kAlertStyle, a.circleIconHeight);
        made->setObjectName(QLatin1String(kBadgeName));
        backdrop.addSubview(std::move(made));
    }
}

}  // namespace

AlertController::AlertController(std::string title, std::string message, Style style)
    : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {
    setModalPresentationStyle(ModalPresentationStyle::overFullScreen);
}

void AlertController::addAction(AlertAction action) {
    actions_.push_back(std::move(action));
    if (isViewLoaded()) build();
}

void AlertController::setPopoverSourceView(View* view) {
    popoverSource_ = view;
    if (isViewLoaded()) build();
}

bool AlertController::pressAction(const std::string& title) {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i].title == title) {
            pressAction(i);
            return true;
        }
    }
    return false;
}

void AlertController::pressAction(std::size_t index) {
    if (index >= actions_.size()) return;
    AlertAction action = actions_[index];
    dismiss(true, [action] {
        if (action.handler) action.handler(action);
    });
}

bool AlertController::setPreferredAction(const std::string& title) {
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i].title == title) {
            preferred_ = i;
            if (panel_) build();  // the mark moves to it
            return true;
        }
    }
    return false;
}

std::optional<std::size_t> AlertController::preferredAction() const {
    if (preferred_) return preferred_;
    if (style_ == Style::alert && actions_.size() == 1) return 0;
    // A sheet opens on its first entry, so Return acts at once as it does after an arrow; its
    // cancel action, listed last, is only marked when it is all the sheet offers.
    if (style_ == Style::actionSheet && !actions_.empty()) return shownOrder(style_, actions_).front();
    return std::nullopt;
}


void AlertController::keyPressed(int key) {
    if (isBeingDismissed()) return;
    if (key == Qt::Key_Escape) {
        for (std::size_t i = 0; i < actions_.size(); ++i) {
            if (actions_[i].style == AlertActionStyle::cancel) {
                pressAction(i);
                return;
            }
        }
        // A sheet closes with no action, as a tap beside a popover does; an alert waits for an answer.
        if (style_ == Style::actionSheet) dismiss(true);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        if (auto preferred = preferredAction()) pressAction(*preferred);
    } else if (key == Qt::Key_Tab || key == Qt::Key_Down || key == Qt::Key_Right) {
        moveMark(1);
    } else if (key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Left) {
        moveMark(-1);
    }
}

void AlertController::moveMark(int step) {
    if (actions_.empty()) return;
    // Around the actions in the order they are shown, from the marked one (or from the first
    // or last when none is).
    const std::vector<std::size_t> order = shownOrder(style_, actions_);
    const std::size_t n = order.size();
    const auto current = preferredAction();
    const auto at = current ? std::find(order.begin(), order.end(), *current) : order.end();
    if (at == order.end()) {
        preferred_ = order[step > 0 ? 0 : n - 1];
    } else {
        const auto index = static_cast<std::size_t>(at - order.begin());
        preferred_ = order[(index + static_cast<std::size_t>(static_cast<int>(n) + step)) % n];
    }
    if (panel_) build();
}

void AlertController::loadView() {
    // The dimmed screen behind the panel; lays the panel out when its size changes.
    auto backdrop = std::make_unique<LayoutView>([this] { build(); }, mainScreenBounds());
    if (style_ == Style::alert) {
        // The kit's dimming.
        QColor dim = theme::color(theme::alertDimmedBackground);
        dim.setAlphaF(static_cast<float>(AlertViewAppearance().shadowOpacity));
        backdrop->setBackgroundColor(dim);
    } else {
        backdrop->setBackgroundColor(theme::color(theme::systemAlertBackdrop));
    }
    // A screen reader reads the title and message (a sheet's title, when it has one).
    backdrop->setAccessibilityRole(style_ == Style::alert ? QAccessible::AlertMessage : QAccessible::Dialog);
    backdrop->setAccessibilityLabel(alertTitle_.empty() ? message_ : alertTitle_);
    if (!alertTitle_.empty()) backdrop->setAccessibilityHint(message_);
    panel_ = backdrop->addSubview(std::make_unique<VisualEffectView>(BlurStyle::extraLight));
    if (style_ == Style::alert) {
        // The kit's card: white (its light veil changes nothing on white), with its corners
        // and its border.
        const AlertViewAppearance kit;
        panel_->setBackgroundColor(kit.contentViewColor);
        panel_->layer().setCornerRadius(kit.contentViewCornerRadius);
        panel_->layer().setBorderWidth(0.5);
        panel_->layer().setBorderColor(kit.contentViewBorderColor);
    } else {
        // The veil keeps its tint on an opaque surface: the page never shows through the panel.
        panel_->setBackgroundColor(theme::color(theme::systemAlertSurface));
        panel_->layer().setCornerRadius(13);
        panel_->layer().setMasksToBounds(true);
    }
    QPointer<AlertController> self(this);
    KeyboardHold::install(*backdrop, [self](const QKeyEvent& event) {
        if (self) self->keyPressed(event.key());
    });
    setView(std::move(backdrop));
    build();
}

void AlertController::build() {
    if (!panel_) return;
    if (style_ == Style::alert) {
        buildAlertCard(*this, *viewIfLoaded(), *panel_);
        return;
    }
    View* content = panel_->contentView();
    for (View* child : content->subviews()) child->removeFromSuperview();
    const Rect screen = viewIfLoaded()->bounds();
    const bool popover = style_ == Style::actionSheet && popoverSource_ && userInterfaceIdiom() == UserInterfaceIdiom::pad;
    const double width = style_ == Style::alert || popover ? kPanelWidth : std::max(0.0, screen.width() - 16);
    double y = 16;
    auto addText = [&](const std::string& text, const QFont& font) {
        if (text.empty()) return;
        auto label = std::make_unique<Label>(Rect(16, y, width - 32, 0));
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::center);
        label->setTextColor(theme::color(style_ == Style::actionSheet ? theme::systemSheetText : theme::systemAlertText));
        const Size fits = label->sizeThatFits(Size(width - 32, 0));
        label->setFrame(Rect(16, y, width - 32, fits.height()));
        y += fits.height() + 6;
        content->addSubview(std::move(label));
    };
    addText(alertTitle_, theme::font(theme::systemAlertTitle));
    addText(message_, theme::font(theme::systemAlertMessage));
    y += 8;
    for (std::size_t i : shownOrder(style_, actions_)) {
        auto button = std::make_unique<Button>(Rect(0, y, width, kButtonHeight));
        button->setTitle(actions_[i].title);
        const bool destructive = actions_[i].style == AlertActionStyle::destructive;
        button->setTitleColor(destructive ? theme::color(theme::destructiveAction) : theme::color(theme::systemTint));
        button->setTitleFont(actions_[i].style == AlertActionStyle::cancel ? theme::font(theme::systemAlertCancel) : theme::font(theme::systemAlertAction));
        button->setContentEdgeInsets({0, kActionTitleMargin, 0, kActionTitleMargin});
        button->setTitleMinimumScaleFactor(kActionTitleMinimumScale);
        button->addTarget([this, i](Control&) { pressAction(i); }, ControlEvent::touchUpInside);
        Button* added = content->addSubview(std::move(button));
        if (preferredAction() == i) markDefaultButton(*content, added->frame(), -4, 8, theme::color(theme::systemDefaultButtonMark));
        y += kButtonHeight;
    }
    const double height = y;
    if (popover) {
        // Next to the source view, inside the screen.
        const QPoint corner = viewIfLoaded()->mapFromGlobal(popoverSource_->mapToGlobal(QPoint(0, 0)));
        const Rect source(corner.x(), corner.y(), popoverSource_->frame().width(), popoverSource_->frame().height());
        const double left = std::clamp(source.center().x() - width / 2, 8.0, std::max(8.0, screen.width() - width - 8));
        const double top = std::clamp(source.center().y() - height / 2, 8.0, std::max(8.0, screen.height() - height - 8));
        panel_->setFrame(Rect(left, top, width, height));
    } else if (style_ == Style::alert) {
        panel_->setFrame(Rect((screen.width() - width) / 2, (screen.height() - height) / 2, width, height));
    } else {
        panel_->setFrame(Rect(8, std::max(0.0, screen.height() - height - 8), width, height));
    }
}

}  // namespace ui
