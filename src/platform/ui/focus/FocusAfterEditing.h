#pragma once

class QWidget;

namespace ui {

class View;

// Where the keyboard goes when a screen ends a field's editing (`View::endEditing`: the
// catalogue's search sent with Return). The text asked for what the first list after the field
// in reading order shows (a grid or table: the search's results), so the keyboard goes on to
// that list, on its first item, as Home puts it there. A list with no items yet takes it when
// its first items show (`Window::keyboardStopAppeared`), unless a key was pressed since; the
// field keeps it meanwhile, so letters typed go on editing. `scope` is the root view of the
// screen on top of `window`. False when it has no list after the field (or there is no
// screen): the caller drops the focus.
bool handKeyboardOnAfterEditing(QWidget& window, View* scope, QWidget& field);

// A list shows its first items: when it is the list a field's editing handed the keyboard to,
// and that field still has it, the list takes it. True when it was that list.
bool takeKeyboardAwaitedAfterEditing(QWidget& window, View& list);

// A key was pressed: the user chose where the keyboard is; no list takes it later.
void forgetListAwaitedAfterEditing(QWidget& window);

// True when `focus` is a grid or table that has no item to stand on any more (its items all
// went while it had the keyboard: a search that found nothing).
bool isEmptiedList(const QWidget& focus);

// The first list (a grid or table, with items or not yet) after `widget` in the reading order
// of `scope`, outside `widget`; null when there is none. (KeyboardFocus.cpp, beside the reading
// order.)
View* listAfter(QWidget& scope, const QWidget& widget);

// True when `widget` is a grid or table that Tab reaches: a scroll view whose children a screen
// reader reads as items. (KeyboardFocus.cpp.)
bool isFocusList(const QWidget& widget);

}  // namespace ui
