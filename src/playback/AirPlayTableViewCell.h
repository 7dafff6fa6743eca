#pragma once

#include "platform/media/route/VolumeView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>

// A table cell that keeps a volume view (the route button of a phone). The desktop has no
// routes to choose, so the view shows nothing and the cell is an ordinary cell.
class AirPlayTableViewCell : public ui::TableViewCell {
    Q_OBJECT
public:
    explicit AirPlayTableViewCell(std::string reuseIdentifier = {});

    // Owned by the cell for its whole life; not shown.
    media::VolumeView& volumeView() const { return *volumeView_; }

private:
    std::unique_ptr<media::VolumeView> volumeView_;
};
