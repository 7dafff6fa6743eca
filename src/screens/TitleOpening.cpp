#include "screens/TitleOpening.h"

#include "model/Media.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/Wait.h"
#include "platform/ui/controllers/ViewController.h"
#include "site/Scrapper.h"
#include "site/SiteReach.h"
#include "site/TitleDetailsFetch.h"
#include "support/ErrorAlert.h"
#include "support/LoadingOverlay.h"

namespace {

// The screen's property that holds the number of the title load under way (0: none).
constexpr const char* kOpeningUnderWay = "titleOpeningUnderWay";

// Numbers the title loads of the process (main thread).
qulonglong nextLoadNumber() {
    static qulonglong last = 0;
    return ++last;
}

// Ends the screen's load `number` unless another one has taken its place.
void endLoad(const QPointer<QObject>& screen, qulonglong number) {
    if (screen && screen->property(kOpeningUnderWay).toULongLong() == number) screen->setProperty(kOpeningUnderWay, 0);
}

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

bool titleOpeningUnderWay(const QObject& screen) { return screen.property(kOpeningUnderWay).toULongLong() != 0; }

void loadTitleDetails(const std::shared_ptr<Media>& media, QPointer<QObject> screen, std::shared_ptr<ui::Wait> wait,
                      std::function<void(db::ThreadSafeReference<Media>)> detailsReady,
                      std::function<void()> failed) {
    // One title at a time: a second click while the first title is on its way does nothing.
    if (!screen || titleOpeningUnderWay(*screen)) return;
    const qulonglong number = nextLoadNumber();
    screen->setProperty(kOpeningUnderWay, number);
    auto stillWanted = [wait] { return !wait || !wait->left(); };
    auto ready = [screen, number, stillWanted, detailsReady = std::move(detailsReady)](db::ThreadSafeReference<Media> title) {
        // A load the user left answers nothing: its place is taken or empty already.
        if (!stillWanted()) return;
        endLoad(screen, number);
        detailsReady(std::move(title));
    };
    std::function<void()> ended = [screen, number, stillWanted, failed = std::move(failed)] {
        if (!stillWanted()) return;
        endLoad(screen, number);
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

std::string titleNotLoadedMessage(const std::string& title) {
    const std::string what = "No han llegado los datos de \u00ab" + title + "\u00bb.";
    // The site out of reach: the title the user chose, and what put the site out of reach.
    if (auto failure = site::siteFailure()) return what + " " + site::failureMessage(*failure);
    return what + " Comprueba tu conexi\u00f3n e int\u00e9ntalo de nuevo.";
}

namespace {

// What the title's failure alert says and does: "Reintentar" opens the same title again.
LoadFailure titleFailure(ui::ViewController& screen, const std::shared_ptr<Media>& title, std::shared_ptr<Media>& finalMedia) {
    QPointer<ui::ViewController> weak(&screen);
    std::shared_ptr<Media>* target = &finalMedia;  // a member of the screen: used only while it lives
    return {[name = title ? title->title() : std::string()] { return titleNotLoadedMessage(name); }, [weak, title, target] {
                if (weak) openTitle(*weak, title, *target);
            }, {}};
}

}  // namespace

void openTitle(ui::ViewController& screen, const std::shared_ptr<Media>& media, std::shared_ptr<Media>& finalMedia) {
    if (titleOpeningUnderWay(screen)) return;
    QPointer<ui::ViewController> weak(&screen);
    // Leaving the wait drops the load: it is the one under way (one at a time), and the next
    // click opens a title again.
    auto wait = showLoadWait(screen, [weak] {
        if (weak) weak->setProperty(kOpeningUnderWay, 0);
    }, titleFailure(screen, media, finalMedia));
    std::shared_ptr<Media>* target = &finalMedia;  // a member of the screen: used only while it lives
    loadTitleDetails(
        media, QPointer<QObject>(&screen), wait,
        [weak, wait, target](db::ThreadSafeReference<Media> reference) {
            if (!weak) return;
            // The answer came: from here on the wait cannot be left (the segue hides it).
            wait->end();
            std::shared_ptr<Media> title = resolveTitle(reference);
            if (!title) return endTitleOpeningWithError(weak->view());
            if (!title->mediaDetails()) {
                hideLoadingOverlay(weak->view());
                return offerRetry(*weak, titleFailure(*weak, title, *target));
            }
            *target = title;
            weak->performSegue("toDetail", weak.data());
        },
        [weak, wait] {
            wait->end();
            if (weak) endTitleOpeningWithError(weak->view());
        });
}

void endTitleOpeningWithError(ui::View* view) {
    hideLoadingOverlay(view);
    showErrorAlert();  // queued after the overlay's removal
}
