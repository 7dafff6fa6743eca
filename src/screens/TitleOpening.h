#pragma once

#include "platform/db/ThreadSafeReference.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Media;
namespace ui {
class View;
class ViewController;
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
// `detailsReady` or `failed`), another call for that screen does nothing, so a second click
// on a card opens nothing more. The screen carries that state as its property
// "titleOpeningUnderWay".
void loadTitleDetails(const std::shared_ptr<Media>& media, QPointer<QObject> screen,
                      std::function<void(db::ThreadSafeReference<Media>)> detailsReady,
                      std::function<void()> failed);

// The title behind `reference` in this thread's database; null when it is no longer stored or
// the database cannot be opened or read.
std::shared_ptr<Media> resolveTitle(const db::ThreadSafeReference<Media>& reference);

// The end of the road, the same from both screens: the title behind `reference` becomes
// `finalMedia` and `screen` performs "toDetail", also when no source brought its details (the
// details screen then shows what is stored); a title that is gone ends with the error.
void openTitleDetails(ui::ViewController& screen, std::shared_ptr<Media>& finalMedia,
                      const db::ThreadSafeReference<Media>& reference);

// The end of a title that could not be opened: the loading overlay leaves the view, then the
// common error alert says so.
void endTitleOpeningWithError(ui::View* view);
