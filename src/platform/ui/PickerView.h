#pragma once

#include "platform/ui/View.h"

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
// row or the mouse wheel chooses and tells the delegate.
class PickerView : public View {
    Q_OBJECT
public:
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
    void draw(QPainter& painter) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int componentAt(double x);
    PickerViewDataSource* dataSource_ = nullptr;
    PickerViewDelegate* delegate_ = nullptr;
    std::vector<int> selected_;
};

}  // namespace ui
