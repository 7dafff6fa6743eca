#pragma once

#include "platform/ui/view/View.h"

#include <QPointer>

#include <vector>

namespace ui {

// Collects the animatable changes made inside View::animate's block.
struct AnimationTransaction {
    struct Record {
        QPointer<View> view;
        enum class Property { frame, alpha, background, transform } property;
        Rect fromFrame, toFrame;
        double fromAlpha = 0, toAlpha = 0;
        QColor fromColor, toColor;
        AffineTransform fromTransform, toTransform;
        unsigned generation = 0;
    };
    std::vector<Record> records;
};

// The block of View::animate running on this thread, or null.
extern thread_local AnimationTransaction* currentAnimationTransaction;

namespace animation_transaction {

using Record = AnimationTransaction::Record;

// Inside an animation block: notes the change (its end values set by `fill`) for the block
// to animate, and answers true. Outside one: answers false, and the caller shows the new
// value at once.
template <class Fill>
bool recordAnimated(View* view, Record::Property property, unsigned generation, Fill fill) {
    if (!currentAnimationTransaction) return false;
    Record record;
    record.view = view;
    record.property = property;
    record.generation = generation;
    fill(record);
    currentAnimationTransaction->records.push_back(record);
    return true;
}

}  // namespace animation_transaction

}  // namespace ui
