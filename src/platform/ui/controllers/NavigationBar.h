#pragma once

#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/view/View.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ui {

class Button;
class Label;

// The bar at the top of a navigation controller: back button, left items, title (or title
// view) and right items of the screen on top.
class NavigationBar : public View {
    Q_OBJECT
public:
    explicit NavigationBar(const Rect& frame = {});

    QColor barTintColor() const { return barTint_; }
    void setBarTintColor(const QColor& color);
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);
    // The bar's background and shadow images; the desktop bar draws neither, and setting
    // them to none keeps the flat colour.
    void setBackgroundImageNone() { backgroundImage_ = false; }
    void setShadowImageNone() { shadowImage_ = false; }
    bool hasBackgroundImage() const { return backgroundImage_; }
    bool hasShadowImage() const { return shadowImage_; }

    // Shows the item of the top screen; `backTitle` empty hides the back button.
    void show(NavigationItem* item, const std::string& backTitle, std::function<void()> back);
    // The text shown as title now ("" when a title view is shown).
    std::string shownTitle() const;
    Button* backButton() const { return back_; }
    // The label of the title (hidden while a title view shows).
    Label* titleLabel() const { return title_; }

    void layoutSubviews() override;

protected:
    void draw(QPainter& painter) override;

private:
    void rebuild();
    QPointer<NavigationItem> item_;
    QMetaObject::Connection itemConnection_;
    std::string backTitle_;
    std::function<void()> backAction_;
    Button* back_ = nullptr;
    Label* title_ = nullptr;
    std::vector<QPointer<View>> left_;
    std::vector<QPointer<View>> right_;
    std::vector<QPointer<View>> madeButtons_;
    // The buttons made for bar button items, kept (hidden) while their item lives: a screen
    // shown again gets the same button back, so the focus it had comes back to it.
    std::vector<std::pair<std::weak_ptr<BarButtonItem>, QPointer<View>>> keptButtons_;
    QPointer<View> titleView_;
    QColor barTint_;
    QColor titleColor_ = theme::color(theme::navigationTitleText);
    bool translucent_ = true;
    bool backgroundImage_ = true;
    bool shadowImage_ = true;
};

}  // namespace ui
