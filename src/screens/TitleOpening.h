#pragma once

#include "platform/db/ThreadSafeReference.h"
#include "support/LoadWait.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

class Media;
namespace ui {
class View;
class ViewController;
class Wait;
}

// The road from a tapped title to its details screen, shared by the catalogue tab and the
// lists screen: the title crosses to a global queue as a thread-safe reference, is resolved
// there in a handle of that thread, and its details are made sure of (stored, or fetched from
// the media API and the title page). The reference comes back on the main queue to
// `detailsReady`, only while `screen` still exists.
//
// When the title cannot be handed over (not stored, the database cannot be opened on the
// global queue, or the title is no longer stored there), `failed` runs on the main queue
// instead.
//
// One title at a time per screen: while a title the screen opens is on its way (until
// `detailsReady`, `failed`, or the user leaves its wait), another call for that screen does
// nothing, so a second click on a card opens nothing more. The screen carries the number of
// the load under way as its property "titleOpeningUnderWay" (0: none). A load whose `wait`
// was left answers nothing, ever.
void loadTitleDetails(const std::shared_ptr<Media>& media, QPointer<QObject> screen,
                      std::shared_ptr<ui::Wait> wait,
                      std::function<void(db::ThreadSafeReference<Media>)> detailsReady,
                      std::function<void()> failed);

// Whether a title the screen opens is on its way.
bool titleOpeningUnderWay(const QObject& screen);

// The title behind `reference` in this thread's database; null when it is no longer stored or
// the database cannot be opened or read.
std::shared_ptr<Media> resolveTitle(const db::ThreadSafeReference<Media>& reference);

// A tapped title, from the catalogue tab or the lists screen: the loading overlay covers the
// screen's view (a wait the user can leave: Escape, back, the tab bar) while the details load;
// then the title, resolved on the main thread, becomes `finalMedia` and `screen` performs
// "toDetail". A title whose details could not be had opens no empty screen: an alert says it
// could not be loaded and offers to try again ("Reintentar") or not ("Cancelar"), also when no
// answer came within the load time limit (support/LoadWait.h). A title that is gone ends with
// the common error alert. A wait the user left opens nothing and shows nothing, whatever
// answers later.
void openTitle(ui::ViewController& screen, const std::shared_ptr<Media>& media, std::shared_ptr<Media>& finalMedia);

// The alert of a title whose details could not be loaded (support/LoadWait.h's failure alert):
// "No han llegado los datos de «<title>». ...", where, while the site is out of reach
// (site/SiteReach.h), the rest says what put it out of reach.
inline constexpr const char* kTitleNotLoadedTitle = kLoadFailedTitle;
std::string titleNotLoadedMessage(const std::string& title);

// The end of a title that could not be opened: the loading overlay leaves the view, then the
// common error alert says so.
void endTitleOpeningWithError(ui::View* view);
