#pragma once

#include "platform/db/ThreadSafeReference.h"
#include "platform/dispatch/Dispatch.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Media;

// Where the site's and the media API's title answers are read and stored: off the GUI
// thread, on one serial queue, so that the writes of a catalogue page, of the media API's
// titles of the same page and of a search page run in the order their answers came, as they
// did on the GUI thread. The work opens the database handle of the thread it runs on; only
// plain values (keys with the stored values, standalone titles) come back, and the main queue
// makes the titles in its own handle from those values, reading nothing unless a commit came
// between.
namespace site {

dispatch::Queue& titleStoreQueue();

// Titles on their way from the store queue to the main queue, in order: each stored title by
// its key and its stored values, a title that could not be stored (no database) as the
// standalone object itself.
class TitlesHandOver {
public:
    TitlesHandOver() = default;
    // On the thread that read the titles; they are not used there afterwards.
    explicit TitlesHandOver(std::vector<std::shared_ptr<Media>> titles);

    // On the main queue: the titles in the main thread's handle, in order, built from the values
    // handed over while no commit came after them (else read with one query); a stored title
    // that is no longer found is left out. Nullopt when the database cannot be read.
    std::optional<std::vector<std::shared_ptr<Media>>> resolve() &&;

private:
    struct Item {
        std::optional<db::ThreadSafeReference<Media>> stored;
        std::shared_ptr<Media> unstored;  // else the standalone title
    };
    std::vector<Item> items_;
};

// Runs `work` on the title store queue, then `answer` with its result on the main queue. A
// work that throws answers a default `Result`, which is a failure.
template <class Result>
void storeThenAnswer(std::function<Result()> work, std::function<void(Result)> answer) {
    titleStoreQueue().async([work = std::move(work), answer = std::move(answer)]() mutable {
        auto result = std::make_shared<Result>();
        try {
            *result = work();
        } catch (const std::exception&) {
            *result = Result{};
        }
        dispatch::main().async([answer = std::move(answer), result] { answer(std::move(*result)); });
    });
}

}  // namespace site
