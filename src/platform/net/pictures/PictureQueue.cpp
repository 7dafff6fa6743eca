/*
 * Runs picture decodes on a thread pool of their own, capped at kConcurrentPictureDecodes threads,
 * and hands each result back on the main queue. The queue is made once, on the first call, and
 * lives for the rest of the program.
 */
#include "platform/net/pictures/PictureQueue.h"

#include <QThreadPool>

namespace net {
namespace {

class PictureQueue final : public dispatch::Queue {
public:
    PictureQueue() { pool_.setMaxThreadCount(kConcurrentPictureDecodes); }
    void async(dispatch::Work work) override { pool_.start(std::move(work)); }

private:
    QThreadPool pool_;
};

}  // namespace

dispatch::Queue& pictureQueue() {
    static PictureQueue queue;
    return queue;
}

void decodePictureLater(QByteArray bytes, std::function<void(BoundedPicture)> completion) {
    pictureQueue().async([bytes = std::move(bytes), completion = std::move(completion)]() mutable {
        BoundedPicture picture = decodeBoundedPicture(bytes);
        // This drops the task's copy of the encoded bytes before the hop to the main queue, so it
        // is not kept until the task itself goes.
        bytes.clear();
        dispatch::main().async([picture = std::move(picture), completion = std::move(completion)]() mutable {
            completion(std::move(picture));
        });
    });
}

}  // namespace net
