#include "platform/ui/controllers/NavigationBar.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"

#include <QFontMetricsF>

#include <algorithm>
#include <QPainter>

namespace ui {
namespace {

// The space at the bar's edges and between its items.
constexpr double kEdge = 8;
// What the back button says when the previous screen's title does not fit beside the title,
// before it says only its chevron (a title is never cut in the middle of a word).
constexpr const char* kBackShortTitle = "\u2039 Atr\u00e1s";
constexpr const char* kBackChevron = "\u2039";
// How far a title may shrink to show whole between the items of a narrow bar.
constexpr double kTitleMinimumScale = 0.7;
// What a button made for an item gives up of its margins in a crowded bar.
constexpr double kCompactTrim = 10;
// The space at the edges and between the items of a crowded bar: the items' titles never touch
// each other or the window's edge, and the focus ring (three points outside a button) fits
// between them.
constexpr double kCompactEdge = 7;

}  // namespace

NavigationBar::NavigationBar(const Rect& frame) : View(frame), barTint_(theme::color(theme::navigationBar)) {
    setBackgroundColor(barTint_);
    title_ = addSubview(std::make_unique<Label>());
    title_->setFont(theme::font(theme::navigationTitle));
    title_->setTextColor(titleColor_);
    title_->setTextAlignment(TextAlignment::center);
    title_->setAdjustsFontSizeToFitWidth(true);
    title_->setMinimumScaleFactor(kTitleMinimumScale);
    back_ = addSubview(std::make_unique<Button>());
    back_->setHidden(true);
    back_->setContentAlignment(TextAlignment::left);
    back_->addTarget([this](Control&) {
        if (backAction_) {
            auto action = backAction_;
            action();
        }
    }, ControlEvent::touchUpInside);
}

void NavigationBar::setBarTintColor(const QColor& color) {
    barTint_ = color;
    setBackgroundColor(color);
}

void NavigationBar::setTitleColor(const QColor& color) {
    titleColor_ = color;
    title_->setTextColor(color);
}

void NavigationBar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    update();
}

void NavigationBar::show(NavigationItem* item, const std::string& backTitle, std::function<void()> back) {
    if (itemConnection_) disconnect(itemConnection_);
    item_ = item;
    backTitle_ = backTitle;
    backAction_ = std::move(back);
    if (item) itemConnection_ = connect(item, &NavigationItem::changed, this, [this] { rebuild(); });
    rebuild();
}

std::string NavigationBar::shownTitle() const { return title_->isHidden() ? std::string() : title_->text(); }

void NavigationBar::rebuild() {
    for (auto& b : madeButtons_)
        if (b) b->setHidden(true);
    madeButtons_.clear();
    // The buttons of items that are gone go with them.
    for (auto it = keptButtons_.begin(); it != keptButtons_.end();) {
        if (it->first.expired() || !it->second) {
            if (it->second) it->second->removeFromSuperview();
            it = keptButtons_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& v : left_)
        if (v) v->setHidden(true);
    for (auto& v : right_)
        if (v) v->setHidden(true);
    left_.clear();
    right_.clear();
    if (titleView_) titleView_->setHidden(true);
    titleView_ = nullptr;

    const bool showBack = item_ && !backTitle_.empty() && !item_->hidesBackButton();
    back_->setHidden(!showBack);
    back_->setTitle("\u2039 " + backTitle_);
    back_->setTintColor(tintColor());

    auto place = [this](const std::shared_ptr<BarButtonItem>& item) -> View* {
        if (View* custom = item->customView()) {
            addSubview(custom);
            custom->setHidden(false);
            return custom;
        }
        for (const auto& [kept, view] : keptButtons_)
            if (kept.lock() == item && view) {
                auto* button = static_cast<Button*>(view.data());
                button->setTitle(item->title());
                if (!item->image().isNull()) button->setImage(item->image());
                if (item->tintColor().isValid()) button->setTintColor(item->tintColor());
                button->sizeToFit();
                button->setHidden(false);
                madeButtons_.emplace_back(button);
                return button;
            }
        auto button = std::make_unique<Button>();
        button->setTitle(item->title());
        if (!item->image().isNull()) button->setImage(item->image());
        if (item->tintColor().isValid()) button->setTintColor(item->tintColor());
        std::weak_ptr<BarButtonItem> weak = item;
        button->addTarget([weak](Control&) {
            if (auto strong = weak.lock()) strong->press();
        }, ControlEvent::touchUpInside);
        button->sizeToFit();
        Button* raw = addSubview(std::move(button));
        madeButtons_.emplace_back(raw);
        keptButtons_.emplace_back(item, raw);
        return raw;
    };
    if (item_) {
        for (const auto& i : item_->leftBarButtonItems()) left_.emplace_back(place(i));
        for (const auto& i : item_->rightBarButtonItems()) right_.emplace_back(place(i));
        if (View* tv = item_->titleView()) {
            addSubview(tv);
            tv->setHidden(false);
            titleView_ = tv;
        }
        title_->setText(item_->title());
    } else {
        title_->setText({});
    }
    title_->setHidden(titleView_ != nullptr);
    layoutSubviews();
}

void NavigationBar::layoutSubviews() {
    if (!title_) return;
    const Rect b = bounds();
    const double h = b.height();
    // What the centre shows: the title view at its own width, or the title's text.
    const double titleWidth =
        titleView_ ? titleView_->frame().width()
                   : QFontMetricsF(title_->font()).horizontalAdvance(QString::fromStdString(title_->text()));
    // The items' widths: a button made here as wide as its text with its margins, or, in a bar
    // too crowded for the title even shrunk, with the least margin and half the spacing.
    const auto itemWidth = [this](View* v, bool compact) {
        const bool made = std::find(madeButtons_.begin(), madeButtons_.end(), v) != madeButtons_.end();
        if (!made) return v->frame().width();
        const double natural = v->sizeThatFits(Size()).width();
        return compact ? std::max(0.0, natural - kCompactTrim) : natural;
    };
    const auto itemsRoom = [&](bool compact) {
        const double edge = compact ? kCompactEdge : kEdge;
        double used = 2 * edge;
        for (const auto* side : {&left_, &right_})
            for (auto& v : *side)
                if (v) used += itemWidth(v, compact) + edge;
        return b.width() - used;
    };
    const bool compact = !titleView_ && back_->isHidden() && itemsRoom(false) < titleWidth * kTitleMinimumScale &&
                         itemsRoom(true) > itemsRoom(false);
    const double edge = compact ? kCompactEdge : kEdge;
    double right = b.width() - edge;
    // Right items are listed from the right edge inwards, as on the phone.
    for (auto& v : right_) {
        if (!v) continue;
        const Size s(itemWidth(v, compact), v->frame().height());
        right -= s.width();
        v->setFrame(Rect(right, (h - s.height()) / 2, s.width(), s.height()));
        right -= edge;
    }
    double itemsWidth = 0;
    for (auto& v : left_)
        if (v) itemsWidth += itemWidth(v, compact) + edge;

    double left = edge;
    if (!back_->isHidden()) {
        // As wide as its text, within the room beside the centred title: the previous screen's
        // title when it fits there, else "Atrás", else the chevron alone, as on the phone.
        const double room = (b.width() - titleWidth) / 2 - kEdge - left - itemsWidth;
        double width = 0;
        for (const std::string& text : {"\u2039 " + backTitle_, std::string(kBackShortTitle), std::string(kBackChevron)}) {
            if (back_->title() != text) back_->setTitle(text);
            width = back_->sizeThatFits(Size(b.width(), h)).width();
            if (width <= room) break;
        }
        back_->setFrame(Rect(left, 0, std::max(0.0, width), h));
        // Whatever part of it shows, a screen reader hears where it goes back to.
        back_->setAccessibilityLabel(backTitle_);
        left += back_->frame().width();
    }
    for (auto& v : left_) {
        if (!v) continue;
        const Size s(itemWidth(v, compact), v->frame().height());
        v->setFrame(Rect(left, (h - s.height()) / 2, s.width(), s.height()));
        left += s.width() + edge;
    }
    const double margin = std::max(left, b.width() - right);
    const Rect middle(margin, 0, std::max(0.0, b.width() - 2 * margin), h);
    // A title too wide for the centred space takes all the room between the items, as on the
    // phone, and shrinks a little before it is cut short.
    title_->setFrame(titleWidth <= middle.width() ? middle : Rect(left, 0, std::max(0.0, right - left), h));
    if (titleView_) {
        Size s = titleView_->frame().size();
        if (s.isEmpty()) s = middle.size();
        s = s.boundedTo(middle.size());
        titleView_->setFrame(Rect(middle.center().x() - s.width() / 2, (h - s.height()) / 2, s.width(), s.height()));
    }
}

void NavigationBar::draw(QPainter&) {}

}  // namespace ui
