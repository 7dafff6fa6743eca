#pragma once

#include "platform/ui/view/View.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// An item of a navigation bar: a title, an image or a custom view, and an action.
class BarButtonItem {
public:
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem(std::string title, Action action = {});
    BarButtonItem(const QImage& image, Action action = {});
    // The item shows (and owns) the view.
    explicit BarButtonItem(std::unique_ptr<View> customView);
    ~BarButtonItem();
    BarButtonItem(const BarButtonItem&) = delete;
    BarButtonItem& operator=(const BarButtonItem&) = delete;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const QImage& image() const { return image_; }
    View* customView() const { return customView_; }
    QColor tintColor() const { return tint_; }
    void setTintColor(const QColor& color) { tint_ = color; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void setAction(Action action) { action_ = std::move(action); }
    // What a click on the item does; tests call it too.
    void press();

    // Called when the title changes, so the bar showing the item can redraw.
    std::function<void()> onChange;

private:
    std::string title_;
    QImage image_;
    QPointer<View> customView_;
    QColor tint_;
    bool enabled_ = true;
    Action action_;
};

using BarButtonItems = std::vector<std::shared_ptr<BarButtonItem>>;

// What a navigation bar shows for a screen: its title (or a title view) and its items.
class NavigationItem : public QObject {
    Q_OBJECT
public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // The view shown in place of the title; owned by the item.
    View* titleView() const { return titleView_; }
    void setTitleView(std::unique_ptr<View> view);
    const BarButtonItems& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(BarButtonItems items);
    const BarButtonItems& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(BarButtonItems items);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool hides);
    ~NavigationItem() override;

signals:
    void changed();

private:
    std::string title_;
    QPointer<View> titleView_;
    BarButtonItems right_;
    BarButtonItems left_;
    bool hidesBack_ = false;
};

// What a tab bar shows for a screen.
struct TabBarItem {
    std::string title;
    QImage image;
    std::string badgeValue;
};

}  // namespace ui
