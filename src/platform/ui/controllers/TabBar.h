#pragma once

#include "platform/ui/view/View.h"

#include <functional>
#include <string>
#include <vector>

namespace ui {

// The bar of tabs at the bottom of a tab bar controller. A click on a tab selects it. The bar
// is one stop of Tab: with the focus, Left and Right move the focus ring from tab to tab
// (starting on the selected one), and Return or Space selects the tab in the ring.
class TabBar : public View, public AccessibleItemContainer {
    Q_OBJECT
public:
    explicit TabBar(const Rect& frame = {});

    void setItems(std::vector<std::string> titles, int selected);
    const std::vector<std::string>& titles() const { return titles_; }
    int selectedIndex() const { return selected_; }
    QColor selectedColor() const { return selectedColor_; }
    void setSelectedColor(const QColor& color);
    QColor barTintColor() const { return backgroundColor(); }
    void setBarTintColor(const QColor& color) { setBackgroundColor(color); }

    std::function<void(int)> onSelect;

    // The tab in the focus ring.
    int focusedIndex() const { return focused_; }
    FocusRingPlace focusRingPlace() override;

    // Its items for a screen reader: one page tab per tab.
    int accessibleItemCount() override;
    AccessibleInfo accessibleItem(int index) override;
    std::optional<int> accessibleFocusedItem() override;
    QRect accessibleItemRect(int index) override;
    bool activateAccessibleItem(int index) override;

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;
    void draw(QPainter& painter) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    std::vector<std::string> titles_;
    int selected_ = -1;
    int focused_ = -1;
    QColor selectedColor_;
};

}  // namespace ui
