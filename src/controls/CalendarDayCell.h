#pragma once

#include "platform/ui/lists/CollectionView.h"

namespace controls {

// A day of the month grid; subclasses put their views into contentView(). Cells are reused
// by identifier as the grid moves from month to month.
class CalendarDayCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    explicit CalendarDayCell(const ui::Rect& frame = {}) : ui::CollectionViewCell(frame) {}
};

}  // namespace controls
