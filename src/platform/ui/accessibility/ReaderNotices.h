#pragma once

#include "platform/ui/focus/AccessibleFocus.h"
#include "platform/ui/view/AccessibleEvents.h"

#include <string>

class QWidget;

namespace ui {

class View;

// What the UI layer tells a screen reader beyond the focus (Accessibility.h): words said as
// something happens, a value that the user changed, and the
// button an alert's keys are on (AccessibleFocus.h).
// Every event passes one filter on its way to the reader (installAccessibility): a masked
// field's text goes out masked, a focus is told once, a list's focus is its item's, and a
// list whose count changed (a grid's next page, a search's results) is said in words
// (`itemCountChangeText`), since Qt's bridge drops the reorder event.

// Says `text` to the screen reader without moving the focus: a note of the player, a wait
// that starts or ends, a screen that arrives. Qt's bridge has no announcement event: it is a
// notification that shows (which a reader speaks as it comes), of the window of `from`.
void announce(QWidget& from, const std::string& text);

// Says the title of the screen whose root is `root` (a screen that arrives over another), once:
// not when the focus that follows lands in the screen, since a reader says the screen's name
// with that focus (a screen's root is a pane named by its title).
// `left` is the root of the screen it replaces when that one leaves (a pop): a reader whose
// focus was in a screen that is gone does not say a pane of the same title again, so the title
// is said then whatever the focus does.
void announceScreen(View& root, View* left = nullptr);

// Says what a list holds now in its screen's own words ("12 resultados"), as its new items
// arrive; its count change to `count` that follows is not said again in general words.
void announceItems(View& list, const std::string& text, int count);

// What a list whose count changed says: "60 elementos más, 120 en total" as a page arrives,
// "12 elementos" when its content was replaced, "Ningún elemento".
std::string itemCountChangeText(int before, int now);

// Tells the screen reader that the view's value changed by the user's hand (a slider moved,
// a picker's choice): its value as it reads now. A value the program sets (the time while
// playing) sends nothing.
void notifyValueChanged(View& view);

}  // namespace ui
