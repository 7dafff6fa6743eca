#pragma once

#include "platform/ui/view/View.h"

#include <string>
#include <vector>

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponents(PickerView&) { return 1; }
    virtual int numberOfRowsInComponent(PickerView& picker, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::string titleForRow(PickerView&, int row, int component) = 0;
    virtual void didSelectRow(PickerView&, int, int) {}
};

// Rows to choose from, one per component; the middle line shows the choice. A click on a
// row, a vertical drag (the rows follow the pointer; the row nearest the middle line when it
// is let go is chosen) or the Up and Down keys choose and tell the delegate. A click, a drag or
// Tab gives the picker the keyboard focus (the window's focus ring shows it); the wheel turns
// the picker only while it has the focus, and otherwise goes on to the page around it, so scrolling a page past a
// picker never changes a setting.
class PickerView : public View {
    Q_OBJECT
public:
    // The screen reader's steps turn the component the keys turn.
    bool accessibilityAdjust(int step) override;
    explicit PickerView(const Rect& frame = Rect(0, 0, 320, 216));

    void setDataSource(PickerViewDataSource* dataSource);
    void setDelegate(PickerViewDelegate* delegate);
    int numberOfComponents();
    int numberOfRowsInComponent(int component);
    // The chosen row, -1 when the component has no rows.
    int selectedRow(int component) const;
    // Chooses in code; the delegate is not told, as on the phone.
    void selectRow(int row, int component, bool animated = false);
    void reloadAllComponents();
    // What a user's choice does: select and tell the delegate.
    void chooseRow(int row, int component);

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;
    void draw(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void touchesCancelled() override;
    bool followsDragsAlong(Qt::Orientation axis) const override { return axis == Qt::Vertical; }
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int componentAt(double x);
    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    // The row a drag of `distance` points down the component would put on the middle line.
    int rowAfterDrag(int component, double distance);
    std::vector<int> selected_;
    // A press under way: where it began, on which component, and whether it became a drag.
    bool pressed_ = false;
    bool dragging_ = false;
    int dragComponent_ = -1;
    double pressY_ = 0;
    double dragDistance_ = 0;
    // The component the keys turn: the one last clicked or dragged.
    int keyComponent_ = 0;
};

}  // namespace ui
