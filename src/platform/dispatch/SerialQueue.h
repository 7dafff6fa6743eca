#pragma once

#include "platform/dispatch/Dispatch.h"

#include <memory>

namespace dispatch {

// A queue that runs its work one item at a time, in the order it was queued, on the global
// queue's threads: an item starts only once the one before it has ended, so items that
// write the same data never overtake each other. The thread may differ from item to item
// (each opens the database handle of the thread it runs on). Work queued while the queue is
// destroyed still runs (the items share the queue's state, not the queue).
class SerialQueue final : public Queue {
public:
    SerialQueue();
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(Work work) override;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace dispatch
