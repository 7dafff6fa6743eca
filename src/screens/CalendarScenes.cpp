/*
 * Registers the calendar tab and a day's titles list as storyboard scenes, each built new when
 * asked for, and the show segue between them that the calendar performs.
 */
#include "screens/CalendarScenes.h"

#include "platform/ui/controllers/Storyboard.h"
#include "screens/CalendarMediaContentView.h"
#include "screens/CalendarioView.h"

void registerCalendarScenes(ui::Storyboard& board) {
    board.registerScene("Calendario", [] { return std::make_unique<CalendarioView>(); });
    board.registerScene("CalendarMediaContent", [] { return std::make_unique<CalendarMediaContentView>(); });
    board.registerSegue("Calendario", "CalendarMediaContent", "CalendarMediaContent", ui::SegueKind::show);
}
