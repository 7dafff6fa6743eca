#include "screens/TitleOpening.h"

#include "model/Media.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/ViewController.h"
#include "site/Scrapper.h"
#include "site/TitleDetailsFetch.h"
#include "support/ErrorAlert.h"
#include "support/LoadingOverlay.h"

namespace {

// The screen's property that says a title it opens is on its way.
constexpr const char* kOpeningUnderWay = "titleOpeningUnderWay";

// What the details fetch answers: hops to the main queue and hands the reference on while
// the screen is still there. The fetch may answer on any thread.
class DetailsAnswer : public site::TitleDetailsScreen {
public:
    DetailsAnswer(QPointer<QObject> screen, std::function<void(db::ThreadSafeReference<Media>)> ready)
        : screen_(std::move(screen)), ready_(std::move(ready)) {}

    void showDetails(db::ThreadSafeReference<Media> title) override {
        auto self = shared();
        dispatch::main().async([self, title] {
            if (self->screen_) self->ready_(title);
        });
    }

    void fail(std::function<void()> failed) {
        auto self = shared();
        dispatch::main().async([self, failed = std::move(failed)] {
            if (self->screen_ && failed) failed();
        });
    }

    std::shared_ptr<DetailsAnswer> shared() { return self_.lock(); }
    std::weak_ptr<DetailsAnswer> self_;

private:
    QPointer<QObject> screen_;  // read on the main queue only
    std::function<void(db::ThreadSafeReference<Media>)> ready_;
};

}  // namespace

void loadTitleDetails(const std::shared_ptr<Media>& media, QPointer<QObject> screen,
                      std::function<void(db::ThreadSafeReference<Media>)> detailsReady,
                      std::function<void()> failed) {
    // One title at a time: a second click while the first title is on its way does nothing.
    if (!screen || screen->property(kOpeningUnderWay).toBool()) return;
    screen->setProperty(kOpeningUnderWay, true);
    auto ready = [screen, detailsReady = std::move(detailsReady)](db::ThreadSafeReference<Media> title) {
        if (screen) screen->setProperty(kOpeningUnderWay, false);
        detailsReady(std::move(title));
    };
    std::function<void()> ended = [screen, failed = std::move(failed)] {
        if (screen) screen->setProperty(kOpeningUnderWay, false);
        if (failed) failed();
    };
    auto answer = std::make_shared<DetailsAnswer>(std::move(screen), std::move(ready));
    answer->self_ = answer;
    std::optional<db::ThreadSafeReference<Media>> reference;
    try {
        if (media) reference.emplace(media);
    } catch (const db::Error&) {
        reference.reset();
    }
    if (!reference) {
        answer->fail(std::move(ended));
        return;
    }
    dispatch::global().async([answer, reference = *reference, ended = std::move(ended)]() mutable {
        std::shared_ptr<Media> title = resolveTitle(reference);
        if (!title) {
            answer->fail(std::move(ended));
            return;
        }
        site::fetchTitleDetails(title, Scrapper::shared(), db::ThreadSafeReference<Media>(title), answer);
    });
}

std::shared_ptr<Media> resolveTitle(const db::ThreadSafeReference<Media>& reference) {
    try {
        auto database = db::Database::open();
        return database ? database->resolve(reference) : nullptr;
    } catch (const db::Error&) {
        return nullptr;
    }
}

void openTitleDetails(ui::ViewController& screen, std::shared_ptr<Media>& finalMedia,
                      const db::ThreadSafeReference<Media>& reference) {
    std::shared_ptr<Media> title = resolveTitle(reference);
    if (!title) {
        endTitleOpeningWithError(screen.view());
        return;
    }
    finalMedia = title;
    screen.performSegue("toDetail", &screen);
}

void endTitleOpeningWithError(ui::View* view) {
    hideLoadingOverlay(view);
    showErrorAlert();  // queued after the overlay's removal
}
