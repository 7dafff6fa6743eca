/*
 * Declares the tab bar: titles with one selected index, -1 until set, a selected color, and a bar
 * tint that is the view's own background color. Clicks are only reported through onSelect.
 */
#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <string>
#include <vector>

namespace ui {

// The bar of tabs at the bottom of a tab bar controller.
class TabBar : public View {
    Q_OBJECT
public:
    explicit TabBar(const Rect& frame = {});

    // selected is stored as given; an index outside the titles leaves no cell highlighted.
    void setItems(std::vector<std::string> titles, int selected);
    const std::vector<std::string>& titles() const { return titles_; }
    int selectedIndex() const { return selected_; }
    QColor selectedColor() const { return selectedColor_; }
    void setSelectedColor(const QColor& color);
    QColor barTintColor() const { return backgroundColor(); }
    void setBarTintColor(const QColor& color) { setBackgroundColor(color); }

    std::function<void(int)> onSelect;

protected:
    void draw(QPainter& painter) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<std::string> titles_;
    int selected_ = -1;
    QColor selectedColor_;
};

}  // namespace ui
