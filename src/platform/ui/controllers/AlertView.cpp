/*
 * Shows the alert-view kit's alerts. A show call stores the texts and style, enters the alert in a
 * static list that holds a strong reference, builds the overlay with card, buttons and badge, and
 * slides it in. Clicks and keys end in press, which runs the button's action and closes through
 * hideView. close drops the list's reference at once and keeps the alert alive through its exit
 * animation until the overlay is removed. The ring on Enter's button follows enterIndex: a mark
 * moved by Tab, else the preferred title, else the close button, else a lone button.
 */
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/AlertIcon.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/focus/KeyboardHold.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/controllers/DefaultButtonMark.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ui {
namespace {

// Shared pointers here keep a shown alert alive after its callers drop theirs; showTitle adds an
// alert and close removes it.
std::vector<std::shared_ptr<AlertView>>& shownAlerts() {
    static std::vector<std::shared_ptr<AlertView>> list;
    return list;
}

// Durations of the kit's entry and exit.
constexpr double kFadeSeconds = 0.2;
constexpr double kSlideSeconds = 0.3;

// Where a card starts (entry) or ends (exit) off screen for an animation style.
Point offscreenOffset(AlertAnimationStyle style, const Rect& screen, const Rect& card, bool entering) {
    // Each offset puts the card 20 past a screen edge: a card from 200 to 400 on an 800-high
    // screen moves by -420 (its bottom at -20) or by 620 (its top at 820).
    const double above = -(card.bottom() + 20);
    const double below = screen.height() - card.top() + 20;
    const double left = -(card.right() + 20);
    const double right = screen.width() - card.left() + 20;
    switch (style) {
    case AlertAnimationStyle::noAnimation: return {0, 0};
    // Entering from one side, leaving towards the other.
    case AlertAnimationStyle::topToBottom: return {0, entering ? above : below};
    case AlertAnimationStyle::bottomToTop: return {0, entering ? below : above};
    case AlertAnimationStyle::leftToRight: return {entering ? left : right, 0};
    case AlertAnimationStyle::rightToLeft: return {entering ? right : left, 0};
    }
    return {0, 0};
}

}  // namespace

// A shared_ptr from the start is needed because showTitle, press and close call shared_from_this.
std::shared_ptr<AlertView> AlertView::make(AlertViewAppearance appearance) {
    return std::shared_ptr<AlertView>(new AlertView(std::move(appearance)));
}

AlertView::AlertView(AlertViewAppearance appearance) : appearance_(std::move(appearance)) {}

AlertView::~AlertView() {
    // The QPointer is already null when close has removed and deleted the overlay.
    if (overlay_) deleteViewLater(overlay_.data());
}

void AlertView::addButton(std::string title, std::function<void()> action, std::optional<QColor> backgroundColor,
                          std::optional<QColor> textColor) {
    buttons_.push_back({std::move(title), std::move(action), backgroundColor, textColor});
}

QColor AlertView::styleColor() const { return colorStyle_ ? *colorStyle_ : alertStyleColor(style_); }

std::vector<std::string> AlertView::buttonTitles() const {
    std::vector<std::string> titles;
    for (const auto& b : buttons_) titles.push_back(b.title);
    // Same order as build lays out its entries: added buttons as added, the close button last.
    if (appearance_.showCloseButton) titles.push_back(closeTitle_);
    return titles;
}

bool AlertView::isShowing() const { return showing_; }

void AlertView::showTitle(std::string title, std::string subtitle, AlertViewStyle style, std::string closeButtonTitle,
                          double timeout, std::optional<QColor> colorStyle, QColor colorTextButton,
                          AlertAnimationStyle animationStyle) {
    title_ = std::move(title);
    subtitle_ = std::move(subtitle);
    style_ = style;
    closeTitle_ = closeButtonTitle.empty() ? std::string("Done") : std::move(closeButtonTitle);
    colorStyle_ = colorStyle;
    colorTextButton_ = colorTextButton;
    animation_ = animationStyle;
    // Showing an alert that is already up rebuilds and re-animates it without entering it in the
    // list twice.
    if (!showing_) {
        showing_ = true;
        shownAlerts().push_back(shared_from_this());
    }
    build();
    animateIn();
    if (timeout > 0) {
        // The weak pointer lets the timer neither keep the alert alive nor reach a destroyed one;
        // a timeout of 1.5 waits 1500 ms, and on an alert already closed hideView returns at once.
        std::weak_ptr<AlertView> weak = weak_from_this();
        dispatch::asyncAfter(std::chrono::milliseconds(static_cast<long>(timeout * 1000)), [weak] {
            if (auto self = weak.lock()) self->hideView();
        });
    }
}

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

void AlertView::build() {
    if (overlay_) {
        // On a rebuild the old overlay's keyboard holds are released first, so only the new
        // overlay takes keys.
        for (KeyboardHold* hold : overlay_->findChildren<KeyboardHold*>(Qt::FindDirectChildrenOnly)) hold->release();
        deleteViewLater(overlay_.data());
    }
    const AlertViewAppearance& a = appearance_;
    Window* window = Window::keyWindow();
    const Rect screen = window ? window->bounds() : mainScreenBounds();
    auto overlay = std::make_unique<View>(screen);
    overlay->setAutoresizingMask(autoresizing::flexibleWidth | autoresizing::flexibleHeight);
    QColor dim = theme::color(theme::alertDimmedBackground);
    dim.setAlphaF(static_cast<float>(a.shadowOpacity));
    overlay->setBackgroundColor(dim);
    // A screen reader reads the alert's title and text, and nothing of the screen beneath it.
    overlay->setAccessibilityRole(QAccessible::AlertMessage);
    overlay->setAccessibilityLabel(title_);
    overlay->setAccessibilityHint(subtitle_);
    overlay->setAccessibilityModal(true);

    // Card height: the title and text areas, then the buttons stacked (or in one row).
    const double width = a.windowWidth;
    auto titleLabel = std::make_unique<Label>();
    titleLabel->setText(title_);
    titleLabel->setFont(a.titleFont);
    titleLabel->setTextColor(a.titleColor);
    titleLabel->setTextAlignment(TextAlignment::center);
    titleLabel->setAdjustsFontSizeToFitWidth(a.titleMinimumScaleFactor < 1);
    titleLabel->setMinimumScaleFactor(a.titleMinimumScaleFactor);
    // A title wraps as the text does, unless the appearance shrinks it onto one line; the
    // title area grows with its lines, never below the appearance's height.
    titleLabel->setNumberOfLines(a.titleMinimumScaleFactor < 1 ? 1 : 0);
    auto text = std::make_unique<Label>();
    text->setText(subtitle_);
    text->setFont(a.textFont);
    text->setTextColor(a.titleColor);
    text->setTextAlignment(TextAlignment::center);
    text->setNumberOfLines(0);
    const double textWidth = width - 24;
    // An empty subtitle takes no height at all.
    const double naturalTextHeight = subtitle_.empty() ? 0 : std::ceil(text->sizeThatFits(Size(textWidth, 0)).height());
    const double titleHeight =
        titleLabel->numberOfLines() == 1
            ? a.titleHeight
            : std::max(a.titleHeight, std::ceil(titleLabel->sizeThatFits(Size(textWidth, 0)).height()));

    struct Entry {
        std::string title;
        QColor background;
        QColor color;
        std::size_t index;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        entries.push_back({buttons_[i].title, buttons_[i].backgroundColor.value_or(styleColor()),
                           buttons_[i].textColor.value_or(colorTextButton_), i});
    if (a.showCloseButton) entries.push_back({closeTitle_, styleColor(), colorTextButton_, buttons_.size()});
    const bool vertical = a.buttonsLayout == AlertButtonsLayout::vertical;
    // Margins inside the card: under the title, above the buttons, between buttons, at the foot.
    constexpr double titleGap = 4, textGap = 8, buttonGap = 5, foot = 10;
    // Vertical gives one row per entry, horizontal one shared row; three vertical buttons 45 high
    // take 3 × 45 + 2 × 5 = 145.
    const double rows = vertical ? static_cast<double>(entries.size()) : (entries.empty() ? 0.0 : 1.0);
    const double buttonsHeight = rows == 0 ? 0 : rows * a.buttonHeight + (rows - 1) * buttonGap;
    // Without the badge the title starts 12 from the card's top.
    const double top = a.showCircularIcon ? a.titleTop : 12;
    // The window is the appearance's height; a longer text or more buttons make it taller,
    // never cut off: the text takes what it needs up to the room left in the screen (margins,
    // the icon above the card), and scrolls within that room beyond it. The buttons sit at the
    // window's foot.
    constexpr double screenMargin = 20;
    const double iconOverhang = a.showCircularIcon ? (a.circleHeight + 8) / 2 : 0;
    const double fixedHeight = top + titleHeight + titleGap + textGap + buttonsHeight + foot;
    // With defaults, one added button plus the close one, fixed is 30+25+4+8+95+10 = 172; on a
    // 600-high screen room is max(90, 600-40-32-172) = 356, so a 400-high text shows 356 and
    // scrolls, and the card grows to 528.
    const double room = std::max(a.textHeight, screen.height() - 2 * screenMargin - iconOverhang - fixedHeight);
    const double textHeight = std::min(naturalTextHeight, std::floor(room));
    const double needed = fixedHeight + textHeight;
    const double height = std::max(a.windowHeight, needed);

    // Centred now; the flexible margins keep it centred when the window resizes.
    const double x = (screen.width() - width) / 2;
    const double y = (screen.height() - height) / 2;
    constexpr unsigned centred = autoresizing::flexibleLeftMargin | autoresizing::flexibleRightMargin |
                                 autoresizing::flexibleTopMargin | autoresizing::flexibleBottomMargin;
    auto card = std::make_unique<View>(Rect(x, y, width, height));
    card->setAutoresizingMask(centred);
    card->setBackgroundColor(a.contentViewColor);
    card->layer().setCornerRadius(a.contentViewCornerRadius);
    card->layer().setBorderWidth(0.5);
    card->layer().setBorderColor(a.contentViewBorderColor);
    titleLabel->setFrame(Rect(12, top, width - 24, titleHeight));
    card->addSubview(std::move(titleLabel));
    const Rect textArea(12, top + titleHeight + titleGap, textWidth, textHeight);
    // Text that fits is a plain label; otherwise a scroll view holds it at its full natural
    // height.
    if (naturalTextHeight <= textHeight) {
        text->setFrame(textArea);
        card->addSubview(std::move(text));
    } else {
        auto scroller = std::make_unique<ScrollView>(textArea);
        scroller->setContentSize(Size(textWidth, naturalTextHeight));
        text->setFrame(Rect(0, 0, textWidth, naturalTextHeight));
        scroller->addSubview(std::move(text));
        card->addSubview(std::move(scroller));
    }
    // Buttons start at the card's foot and grow upward, so height gained over windowHeight goes to
    // the text above them.
    double by = height - foot - buttonsHeight;
    // In one row the width is split after the gaps: 216 of a 240 card for two buttons gives (216 -
    // 5) / 2 = 105.5; max with 1 keeps an empty list from dividing by zero.
    const double rowWidth = vertical ? width - 24 : (width - 24 - buttonGap * (double(entries.size()) - 1)) / double(std::max<std::size_t>(1, entries.size()));
    double bx = 12;
    std::weak_ptr<AlertView> weak = weak_from_this();
    buttonViews_.clear();
    ring_ = nullptr;
    for (const auto& e : entries) {
        auto button = std::make_unique<Button>(Rect(bx, by, rowWidth, a.buttonHeight));
        button->setTitle(e.title);
        button->setTitleFont(a.buttonFont);
        button->setTitleColor(e.color);
        button->setBackgroundColor(e.background);
        button->layer().setCornerRadius(a.buttonCornerRadius);
        const std::size_t index = e.index;
        // The close button's index is buttons_.size(), which press treats as closing with no
        // action.
        button->addTarget([weak, index](Control&) {
            if (auto self = weak.lock()) self->press(index);
        }, ControlEvent::touchUpInside);
        Button* added = card->addSubview(std::move(button));
        buttonViews_.emplace_back(added);
        // enterIndex still counts a mark moved by Tab before a rebuild, so the ring stays where
        // the user put it.
        if (enterIndex() == index)
            ring_ = markDefaultButton(*card, added->frame(), 3, a.buttonCornerRadius, theme::color(theme::defaultButtonMark));
        if (vertical) by += a.buttonHeight + buttonGap;
        else bx += rowWidth + buttonGap;
    }
    card_ = overlay->addSubview(std::move(card));
    icon_ = nullptr;
    if (a.showCircularIcon) {
        const double d = a.circleHeight + 8;
        // With defaults d is 64 and cy is the card's top minus 32, so the badge's centre sits on
        // the card's top edge.
        const double cy = card_->frame().top() - d / 2 + a.circleTopPosition + a.circleBackgroundTopPosition - 6;
        auto icon = std::make_unique<AlertIcon>(Rect(screen.width() / 2 - d / 2, cy, d, d), a.circleBackgroundColor,
                                                 styleColor(), style_, a.circleIconHeight);
        icon->setAutoresizingMask(centred);
        icon_ = overlay->addSubview(std::move(icon));
    }
    // With no key window the overlay becomes a top-level view of its own, shown at the end and
    // deleted by close or the destructor.
    View* shown = window ? window->addSubview(std::move(overlay)) : overlay.release();
    if (window) window->screenChanged();
    overlay_ = shown;
    // Keys reach keyPressed through a weak pointer, so the hold does not keep the alert alive.
    KeyboardHold::install(*shown, [weak](const QKeyEvent& event) {
        if (auto self = weak.lock()) self->keyPressed(event.key());
    });
    if (!window) shown->show();
}

std::optional<std::size_t> AlertView::buttonIndex(const std::string& title) const {
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].title == title) return i;
    // An added button of the same title comes first, so the close button answers its title only
    // when no added one does.
    if (appearance_.showCloseButton && title == closeTitle_) return buttons_.size();
    return std::nullopt;
}

void AlertView::keyPressed(int key) {
    // Keys that arrive after close began are ignored.
    if (!showing_) return;
    std::optional<std::size_t> index;
    if (key == Qt::Key_Escape) {
        // A cancel title no button has leaves Escape doing nothing, as does having neither a
        // cancel title nor the close button.
        if (cancelTitle_) index = buttonIndex(*cancelTitle_);
        else if (appearance_.showCloseButton) index = buttons_.size();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        index = enterIndex();
    } else if (key == Qt::Key_Tab || key == Qt::Key_Down || key == Qt::Key_Right) {
        moveMark(1);
    } else if (key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Left) {
        moveMark(-1);
    }
    if (index) press(*index);
}

void AlertView::moveMark(int step) {
    const std::size_t count = buttonViews_.size();
    if (count == 0 || !card_) return;
    const auto current = enterIndex();
    std::size_t next = 0;
    // Without a valid mark Tab starts at the first button and Backtab at the last; otherwise the
    // ring wraps, so with 3 buttons a step back from 0 gives (0 + 2) % 3 = 2.
    if (!current || *current >= count) next = step > 0 ? 0 : count - 1;
    else next = (*current + (step > 0 ? 1 : count - 1)) % count;
    View* button = buttonViews_[next];
    if (!button) return;
    // From here on the mark outranks the preferred title in enterIndex.
    marked_ = next;
    // A new ring on the button (markDefaultButton tells a screen reader the button it marks).
    if (ring_) ring_->removeFromSuperview();
    ring_ = markDefaultButton(*card_, button->frame(), 3, appearance_.buttonCornerRadius,
                              theme::color(theme::defaultButtonMark));
}

std::optional<std::size_t> AlertView::enterIndex() const {
    if (marked_) return marked_;
    if (preferredTitle_) return buttonIndex(*preferredTitle_);
    // The alert's own close button answers it and does nothing else: Enter presses it when
    // no button is named, whatever other buttons the alert has.
    if (appearance_.showCloseButton) return buttons_.size();
    // A lone added button is Enter's only when the close button is hidden.
    if (buttons_.size() == 1) return 0;
    return std::nullopt;
}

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

void AlertView::press(std::size_t index) {
    // The extra reference spans the action and the hide, even if the action drops the last outside
    // one.
    auto keep = shared_from_this();  // an action may drop the last outside reference
    if (index < buttons_.size()) {
        auto action = buttons_[index].action;
        if (action) action();
        // With shouldAutoDismiss off an added button leaves the alert up; the close button always
        // closes it.
        if (appearance_.shouldAutoDismiss) hideView();
    } else {
        hideView();
    }
}

void AlertView::animateIn() {
    View* overlay = overlay_;
    if (!overlay) return;
    overlay->setAlpha(0);
    View::animate(kFadeSeconds, [overlay] { overlay->setAlpha(1); });
    if (animation_ == AlertAnimationStyle::noAnimation || !card_) return;
    // The card (and its badge) start off screen and slide to the centre. While they slide they
    // take no clicks: a click meant for the screen beneath (a second click on the row that
    // opened the alert) must not press a button sweeping past the pointer; the dimmed overlay
    // takes it instead, so it reaches nothing.
    const Point shift = offscreenOffset(animation_, overlay->bounds(), card_->frame(), true);
    std::vector<std::pair<QPointer<View>, Rect>> moving;
    // Card and badge shift by the same offset, so the badge stays on the card's edge while
    // sliding.
    for (View* v : {card_.data(), icon_.data()}) {
        if (!v) continue;
        moving.emplace_back(v, v->frame());
        v->setFrame(v->frame().translated(shift));
        v->setUserInteractionEnabled(false);
    }
    // The completion turns clicks back on; both blocks check each QPointer because a rebuild may
    // delete the views before the slide ends.
    View::animate(
        kSlideSeconds, 0, AnimationOptions{Curve::easeOut},
        [moving] {
            for (const auto& [view, frame] : moving)
                if (view) view->setFrame(frame);
        },
        [moving](bool) {
            for (const auto& [view, frame] : moving)
                if (view) view->setUserInteractionEnabled(true);
        });
}

void AlertView::hideView(std::function<void()> completion) { close(std::move(completion)); }

void AlertView::close(std::function<void()> completion) {
    // A second close does nothing, and its completion never runs.
    if (!showing_) return;
    showing_ = false;
    auto& list = shownAlerts();
    auto self = shared_from_this();
    list.erase(std::remove(list.begin(), list.end(), self), list.end());

    QPointer<View> overlay = overlay_;
    if (!overlay) {
        if (completion) completion();
        return;
    }
    // Touches and keys no longer reach the buttons while the alert goes away.
    overlay->setUserInteractionEnabled(false);
    // The holds are released now, not after the fade, so keys go back to the screen beneath at
    // once.
    for (KeyboardHold* hold : overlay->findChildren<KeyboardHold*>(Qt::FindDirectChildrenOnly)) hold->release();
    // For slide styles close asks for the exit side, the opposite of the entry side.
    const Point shift = card_ ? offscreenOffset(animation_, overlay->bounds(), card_->frame(), false) : Point(0, 0);
    std::vector<std::pair<QPointer<View>, Rect>> moving;
    for (View* v : {card_.data(), icon_.data()})
        if (v) moving.emplace_back(v, v->frame().translated(shift));
    // The alert keeps itself alive until its view is gone.
    View::animate(
        kFadeSeconds, 0, AnimationOptions{Curve::easeIn},
        [overlay, moving] {
            overlay->setAlpha(0);
            for (const auto& [view, frame] : moving)
                if (view) view->setFrame(frame);
        },
        [self, overlay, completion = std::move(completion)](bool) {
            if (overlay) {
                overlay->setHidden(true);
                if (overlay->parentWidget()) overlay->removeFromSuperview();
                else deleteViewLater(overlay.data());
            }
            if (completion) completion();
        });
}

// Returns a copy, so alerts closed while a caller walks the result do not change it.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shownAlerts(); }

}  // namespace ui
