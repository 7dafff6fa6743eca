#pragma once

#include <string>

namespace ui {
class TableView;
}

// Says in the middle of `table`, behind its rows, that it has nothing to list ("No hay
// enlaces para este capítulo"): a centred label in several lines as the table's background
// view. An empty text takes the note away. Main thread.
void setEmptyListNote(ui::TableView& table, const std::string& text);

// The note `table` shows, "" when none.
std::string emptyListNote(const ui::TableView& table);
