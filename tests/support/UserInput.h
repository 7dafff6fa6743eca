#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

namespace testkit {

// Input as the windowing system delivers it to a shown top-level widget: presses go to the
// widget under the pointer, moves and the release to the one that took the press, keys to the
// window's focus widget (shortcuts first). Points are in the window's coordinates.
void click(QWidget& window, QPoint at, Qt::MouseButton button = Qt::LeftButton);
// A press at `from`, moves in `steps` even steps to `to`, a release there.
void drag(QWidget& window, QPoint from, QPoint to, int steps = 8);
// `count` left clicks at one point, `gapMs` apart by the window system's clock (a double
// click when the gap is short). With `eventsBetween`, the event loop runs between clicks (the
// second click came after the app handled the first); without, the clicks reach the app in
// one go, as clicks a few milliseconds apart read from the window system together do.
void quickClicks(QWidget& window, QPoint at, int count, int gapMs, bool eventsBetween);
void keyClick(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void typeText(QWidget& window, const char* text);
// A wheel turned over `at` (angle in eighths of a degree, 120 a notch): the widget under the
// point gets it and, while it is ignored, each parent in turn, as for a real wheel. True when
// a widget took it.
bool wheel(QWidget& window, QPoint at, QPoint angleDelta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

}  // namespace testkit
