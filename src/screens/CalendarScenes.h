#pragma once

namespace ui {
class Storyboard;
}

// Scene "Calendario" (the calendar tab), scene "CalendarMediaContent" (the titles of a day)
// and the segue "CalendarMediaContent" from the first to the second.
void registerCalendarScenes(ui::Storyboard& board);
