/*
 * Watches configured cells' title labels until one paints, then posts the milestone once.
 */
#include "screens/TitlesDrawn.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/PaintWatch.h"
#include "screens/MediaCollectionViewCell.h"

void TitlesDrawn::cellConfigured(MediaCollectionViewCell& cell) {
    if (*drawn_ || !cell.title) return;
    ui::whenNextPainted(*cell.title, [drawn = drawn_, milestone = milestone_] {
        // Several pending watches may fire; the shared flag lets only the first post.
        if (*drawn) return;
        *drawn = true;
        NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, milestone);
    });
}
