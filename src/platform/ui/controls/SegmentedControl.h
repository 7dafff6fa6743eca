#pragma once

#include "platform/ui/controls/Control.h"

#include <string>
#include <vector>

namespace ui {

// A row of segments, one selected; a click on another segment (or, with the focus, Left or
// Right) selects it and sends valueChanged.
class SegmentedControl : public Control, public AccessibleItemContainer {
    Q_OBJECT
public:
    static constexpr int noSegment = -1;

    explicit SegmentedControl(std::vector<std::string> titles = {}, const Rect& frame = {});

    int numberOfSegments() const { return static_cast<int>(titles_.size()); }
    std::string titleForSegment(int index) const;
    void setTitle(std::string title, int index);
    void insertSegment(std::string title, int index);
    void removeAllSegments();
    int selectedSegmentIndex() const { return selected_; }
    // Selecting in code sends no action, as on the phone.
    void setSelectedSegmentIndex(int index);

    // Its items for a screen reader: one page tab per segment.
    int accessibleItemCount() override;
    AccessibleInfo accessibleItem(int index) override;
    std::optional<int> accessibleFocusedItem() override;
    QRect accessibleItemRect(int index) override;
    bool activateAccessibleItem(int index) override;

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;
    void tapped(Point location) override;
    // With the focus, Left and Right choose the segment beside the selected one.
    void keyPressEvent(QKeyEvent* event) override;
    void keyActivated() override {}
    void draw(QPainter& painter) override;

private:
    std::vector<std::string> titles_;
    int selected_ = noSegment;
};

}  // namespace ui
