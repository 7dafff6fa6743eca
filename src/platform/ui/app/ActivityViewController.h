#pragma once

#include "platform/ui/controllers/AlertController.h"

#include <QUrl>

#include <vector>

namespace ui {

// The sharing sheet for files and addresses. The desktop offers to open the item, to show it
// in its folder and to copy its address.
class ActivityViewController : public AlertController {
    Q_OBJECT
public:
    explicit ActivityViewController(std::vector<QUrl> items);

    const std::vector<QUrl>& items() const { return items_; }

private:
    std::vector<QUrl> items_;
};

}  // namespace ui
