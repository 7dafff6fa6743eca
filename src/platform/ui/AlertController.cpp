#include "platform/ui/AlertController.h"

#include "platform/ui/Button.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/DefaultButtonMark.h"
#include "platform/ui/Font.h"
#include "platform/ui/KeyboardHold.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutView.h"
#include "platform/ui/Theme.h"
#include "platform/ui/VisualEffectView.h"

#include <QKeyEvent>

#include <algorithm>

namespace ui {
namespace {

constexpr double kButtonHeight = theme::size(theme::systemAlertButtonHeight);
constexpr double kPanelWidth = theme::size(theme::systemAlertWidth);
// A button's title keeps this far from its edges, clear of the ring that marks the preferred
// action, and shrinks (down to three quarters of its size) before it is cut, as the phone's
// sheet does: "TODOS LOS ENLACES - VER/DESCARGAR" shows whole in a 320-point window.
constexpr double kActionTitleMargin = 12;
constexpr double kActionTitleMinimumScale = 0.75;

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
    const std::size_t n = actions_.size();
    const auto current = preferredAction();
    // Around the actions, from the marked one (or from the first or last when none is).
    preferred_ = current ? (*current + static_cast<std::size_t>(static_cast<int>(n) + step)) % n : (step > 0 ? 0 : n - 1);
    if (panel_) build();
}

void AlertController::loadView() {
    // The dimmed screen behind the panel; lays the panel out when its size changes.
    auto backdrop = std::make_unique<LayoutView>([this] { build(); }, mainScreenBounds());
    backdrop->setBackgroundColor(theme::color(theme::systemAlertBackdrop));
    // A screen reader reads the title and message (a sheet's title, when it has one).
    backdrop->setAccessibilityRole(style_ == Style::alert ? QAccessible::AlertMessage : QAccessible::Dialog);
    backdrop->setAccessibilityLabel(alertTitle_.empty() ? message_ : alertTitle_);
    if (!alertTitle_.empty()) backdrop->setAccessibilityHint(message_);
    panel_ = backdrop->addSubview(std::make_unique<VisualEffectView>(BlurStyle::extraLight));
    // The veil keeps its tint on an opaque surface: the page never shows through the panel.
    panel_->setBackgroundColor(theme::color(theme::systemAlertSurface));
    panel_->layer().setCornerRadius(13);
    panel_->layer().setMasksToBounds(true);
    QPointer<AlertController> self(this);
    KeyboardHold::install(*backdrop, [self](const QKeyEvent& event) {
        if (self) self->keyPressed(event.key());
    });
    setView(std::move(backdrop));
    build();
}

void AlertController::build() {
    if (!panel_) return;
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
    // Sheets list cancel last, as the phone does; alerts keep the order of adding.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < actions_.size(); ++i)
        if (style_ == Style::alert || actions_[i].style != AlertActionStyle::cancel) order.push_back(i);
    if (style_ == Style::actionSheet)
        for (std::size_t i = 0; i < actions_.size(); ++i)
            if (actions_[i].style == AlertActionStyle::cancel) order.push_back(i);
    for (std::size_t i : order) {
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
