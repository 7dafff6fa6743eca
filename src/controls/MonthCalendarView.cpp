/*
 * Shows one configured month as a grid of day cells and moves between months on request. The
 * configuration is asked of the data source lazily by ensureConfiguration and normalised there.
 * Every helper that reads configuration_ directly needs that call to have happened first.
 * showMonth changes monthIndex_ and then fillCells, which recycles every shown cell and asks the
 * delegate for one cell per grid position it shows; placeCells then lays them out in rows of
 * seven. Keys, drags, clicks and the wheel all end in scrollByMonths, moveFocus or selectDate. The
 * accessibility methods expose the shown cells in grid order.
 */
#include "controls/MonthCalendarView.h"

#include "controls/CalendarDates.h"
#include "platform/ui/controls/ItemSelection.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace controls {

namespace {

constexpr int daysPerWeek = 7;
// A sideways drag longer than this moves a month on; a shorter one is a click.
constexpr double pageDragDistance = 30;
// Wheel travel (in eighths of a degree) of one month: one notch of a common wheel.
constexpr int wheelStep = 120;
constexpr double monthFadeSeconds = 0.2;

}  // namespace

// Tab focus makes the grid a single Tab stop; arrows then move inside it through keyPressEvent.
MonthCalendarView::MonthCalendarView(const ui::Rect& frame) : ui::View(frame) {
    setClipsToBounds(true);
    setFocusPolicy(Qt::TabFocus);
}

void MonthCalendarView::setDataSource(MonthCalendarDataSource* dataSource) {
    dataSource_ = dataSource;
    // Only drops the configuration; the next ensureConfiguration asks the new source, and the
    // cells on screen stay until something fills them again.
    configuration_.reset();
}

void MonthCalendarView::registerCell(const std::string& identifier, ui::CellReuse<CalendarDayCell>::Factory factory) {
    reuse_.registerFactory(identifier, std::move(factory));
}

CalendarDayCell* MonthCalendarView::dequeueReusableCell(const std::string& identifier, ui::IndexPath) {
    return reuse_.dequeue(identifier);
}

void MonthCalendarView::setMinimumLineSpacing(double spacing) {
    lineSpacing_ = spacing;
    setNeedsLayout();
}

void MonthCalendarView::setMinimumInteritemSpacing(double spacing) {
    interitemSpacing_ = spacing;
    setNeedsLayout();
}

const MonthCalendarConfiguration& MonthCalendarView::configuration() {
    ensureConfiguration();
    return *configuration_;
}

// Normalises what the source gives: an invalid start becomes today, an end that is invalid or
// before the start becomes the start, and rows are clamped to 1..6. A January to March range gives
// monthCount_ 3. monthIndex_ is clamped so a shrunken range still points at a real month.
void MonthCalendarView::ensureConfiguration() {
    if (configuration_) return;
    MonthCalendarConfiguration config = dataSource_ ? dataSource_->calendarConfiguration(*this)
                                                    : MonthCalendarConfiguration();
    if (!config.startDate.isValid()) config.startDate = QDate::currentDate();
    if (!config.endDate.isValid() || config.endDate < config.startDate) config.endDate = config.startDate;
    config.numberOfRows = std::clamp(config.numberOfRows, 1, 6);
    configuration_ = config;
    monthCount_ = dates::monthsBetween(config.startDate, config.endDate, config.calendar) + 1;
    monthIndex_ = std::clamp(monthIndex_, 0, monthCount_ - 1);
}

int MonthCalendarView::numberOfMonths() {
    ensureConfiguration();
    return monthCount_;
}

QDate MonthCalendarView::currentMonth() {
    ensureConfiguration();
    return dates::addMonths(configuration_->startDate, monthIndex_, configuration_->calendar);
}

// Counts the days from the grid's first column to the month's first day. With Monday first and the
// 1st on a Wednesday (3), before is (3 - 1 + 7) % 7 = 2, so the grid starts on the Monday two days
// earlier. A Sunday 1st (7) gives 6.
QDate MonthCalendarView::firstGridDate(int monthIndex) const {
    const QDate first = dates::addMonths(configuration_->startDate, monthIndex, configuration_->calendar);
    const int before = (first.dayOfWeek(configuration_->calendar) - configuration_->firstDayOfWeek + daysPerWeek) % daysPerWeek;
    return first.addDays(-before);
}

DayCellState MonthCalendarView::stateFor(const QDate& date, int monthIndex) const {
    const QCalendar& calendar = configuration_->calendar;
    DayCellState state;
    state.date = date;
    state.text = QString::number(date.day(calendar));
    state.month = dates::addMonths(configuration_->startDate, monthIndex, calendar);
    // Year and month are compared in the configured calendar, so a day belongs to the month only
    // in that calendar's terms.
    state.belongsToMonth = date.year(calendar) == state.month.year(calendar) && date.month(calendar) == state.month.month(calendar);
    return state;
}

// A neighbouring day in the first row that lies before the month counts as "before"; every other
// neighbouring day counts as "after".
bool MonthCalendarView::gridShows(const DayCellState& state, int position) const {
    if (state.belongsToMonth) return true;
    const bool before = position < daysPerWeek && state.date < state.month;
    return before ? configuration_->showsDaysBeforeMonth : configuration_->showsDaysAfterMonth;
}

// Walks the same positions as fillCells without asking the delegate. Each date the grid would show
// goes into one of three lists; hidden neighbour days are left out.
VisibleDates MonthCalendarView::datesOf(int monthIndex) const {
    VisibleDates visible;
    visible.month = dates::addMonths(configuration_->startDate, monthIndex, configuration_->calendar);
    const QDate first = firstGridDate(monthIndex);
    const int cells = configuration_->numberOfRows * daysPerWeek;
    for (int position = 0; position < cells; ++position) {
        const QDate date = first.addDays(position);
        const DayCellState state = stateFor(date, monthIndex);
        if (state.belongsToMonth) visible.monthDates.push_back(date);
        else if (!gridShows(state, position)) continue;
        else if (date < visible.month) visible.datesBefore.push_back(date);
        else visible.datesAfter.push_back(date);
    }
    return visible;
}

void MonthCalendarView::visibleDates(const std::function<void(const VisibleDates&)>& answer) {
    ensureConfiguration();
    if (answer) answer(datesOf(monthIndex_));
}

void MonthCalendarView::scrollToDate(const QDate& date, bool notifyDelegate, bool animated) {
    ensureConfiguration();
    // An invalid date means the first month. An index outside the range is clamped, so a date two
    // months before the start shows month 0.
    const int index = date.isValid() ? dates::monthsBetween(configuration_->startDate, date, configuration_->calendar) : 0;
    showMonth(std::clamp(index, 0, monthCount_ - 1), notifyDelegate, animated);
}

void MonthCalendarView::scrollByMonths(int months) {
    ensureConfiguration();
    const int index = std::clamp(monthIndex_ + months, 0, monthCount_ - 1);
    // At the first or last month this does nothing: no fade and no delegate call.
    if (index != monthIndex_) showMonth(index, true, true);
}

void MonthCalendarView::showMonth(int index, bool notifyDelegate, bool animated) {
    // An empty grid counts as a change, so the first show fills cells even when the index is
    // unchanged.
    const bool changed = index != monthIndex_ || reuse_.shownPaths().empty();
    monthIndex_ = index;
    if (changed) {
        // The selection does not survive a month change.
        selected_.reset();
        // The keyboard's place stays in the month on screen.
        const QCalendar& calendar = configuration_->calendar;
        // currentMonth already reads the new monthIndex_ here.
        if (focused_ && dates::startOfMonth(*focused_, calendar) != currentMonth()) focused_ = firstPlaceInMonth();
        // The old month fades out only where it was on screen: a grid not painted yet since it
        // was shown (the tab's first appearance) showed no month to fade from.
        if (animated && isPaintedWhereItStands()) ui::View::transition(this, monthFadeSeconds, [this] { fillCells(); });
        else fillCells();
    }
    // The delegate hears of the month even when nothing changed, as scrollToDate promises.
    if (notifyDelegate && delegate_) delegate_->didScrollToMonth(*this, datesOf(monthIndex_));
}

void MonthCalendarView::reloadData() {
    // The month on screen stays when the new range still holds it.
    const QDate shown = configuration_ ? currentMonth() : QDate();
    configuration_.reset();
    ensureConfiguration();
    if (shown.isValid())
        monthIndex_ = std::clamp(dates::monthsBetween(configuration_->startDate, shown, configuration_->calendar), 0,
                                 monthCount_ - 1);
    fillCells();
}

void MonthCalendarView::fillCells() {
    ensureConfiguration();
    const ui::CellReuse<CalendarDayCell>::Pass pass(reuse_);
    // Every shown cell is recycled before the delegate dequeues new ones. Without a delegate the
    // grid stays empty.
    reuse_.recycleAll();
    if (!delegate_) return;
    const QDate first = firstGridDate(monthIndex_);
    const int cells = configuration_->numberOfRows * daysPerWeek;
    for (int position = 0; position < cells; ++position) {
        const QDate date = first.addDays(position);
        const DayCellState state = stateFor(date, monthIndex_);
        if (!gridShows(state, position)) continue;
        const ui::IndexPath path{monthIndex_, position};
        CalendarDayCell* cell = delegate_->cellForDate(*this, date, state, path);
        if (!cell) continue;
        // Selection is set on every cell, true or false, so it follows selected_ alone.
        cell->setSelected(selected_ && *selected_ == date);
        reuse_.show(path, cell);
        delegate_->willDisplayCell(*this, *cell, date, state, path);
    }
    placeCells();
    // The ring is moved to follow the focused day onto its new cell.
    if (hasFocus()) focusRingMoved();
}

void MonthCalendarView::placeCells() {
    if (!configuration_) return;
    const int rows = configuration_->numberOfRows;
    // Spacing is taken out before dividing. A frame 350 wide with spacing 7 gives (350 - 42) / 7 =
    // 44, so column 3 starts at x = 3 * 51 = 153. The max(0) keeps a size from going negative when
    // the spacing exceeds the frame.
    const double width = (frame().width() - interitemSpacing_ * (daysPerWeek - 1)) / daysPerWeek;
    const double height = (frame().height() - lineSpacing_ * (rows - 1)) / rows;
    for (const ui::IndexPath& path : reuse_.shownPaths()) {
        CalendarDayCell* cell = reuse_.shownCell(path);
        if (!cell) continue;
        const int row = path.item / daysPerWeek;
        const int column = path.item % daysPerWeek;
        cell->setFrame(ui::Rect(column * (width + interitemSpacing_), row * (height + lineSpacing_),
                                std::max(0.0, width), std::max(0.0, height)));
    }
}

void MonthCalendarView::layoutSubviews() {
    // The first layout with a delegate fills the grid; later layouts only move the existing cells.
    if (reuse_.shownPaths().empty() && delegate_) fillCells();
    else placeCells();
    // Each month change fades the old month out: its picture's memory is ready before the first.
    prepareFadePicture();
}

CalendarDayCell* MonthCalendarView::cellForDate(const QDate& date) const {
    if (!configuration_) return nullptr;
    // Null outside the grid, and also for a position with no shown cell: a hidden neighbour day,
    // or one where the delegate returned null.
    const qint64 position = firstGridDate(monthIndex_).daysTo(date);
    if (position < 0 || position >= configuration_->numberOfRows * daysPerWeek) return nullptr;
    return reuse_.shownCell(ui::IndexPath{monthIndex_, static_cast<int>(position)});
}

std::vector<CalendarDayCell*> MonthCalendarView::visibleCells() const { return reuse_.shownCells(); }

bool MonthCalendarView::selectDate(const QDate& date) {
    CalendarDayCell* cell = cellForDate(date);
    if (!cell) return false;
    // Only cells on screen change; the selection is dropped anyway when the month changes.
    for (CalendarDayCell* shown : reuse_.shownCells()) shown->setSelected(shown == cell);
    selected_ = date;
    if (delegate_) delegate_->didSelectDate(*this, date, cell, stateFor(date, monthIndex_));
    return true;
}

std::optional<QDate> MonthCalendarView::dateAt(ui::Point point) const {
    for (const ui::IndexPath& path : reuse_.shownPaths()) {
        CalendarDayCell* cell = reuse_.shownCell(path);
        // Hit-tests the shown cells' frames and turns the grid position back into a date.
        if (cell && cell->frame().contains(point)) return firstGridDate(monthIndex_).addDays(path.item);
    }
    return std::nullopt;
}

QDate MonthCalendarView::firstPlaceInMonth() const {
    const QCalendar& calendar = configuration_->calendar;
    const QDate month = dates::addMonths(configuration_->startDate, monthIndex_, calendar);
    // The selected day is tried before today. Each counts only if it falls in the month on screen.
    for (const std::optional<QDate>& day : {selected_, std::optional<QDate>(QDate::currentDate())})
        if (day && dates::startOfMonth(*day, calendar) == month) return *day;
    return month;
}

void MonthCalendarView::moveFocus(const QDate& date) {
    ensureConfiguration();
    const int index = dates::monthsBetween(configuration_->startDate, date, configuration_->calendar);
    // A date outside the configured months leaves the focus where it is.
    if (!date.isValid() || index < 0 || index >= monthCount_) return;
    if (index != monthIndex_) showMonth(index, true, true);
    focused_ = date;
    focusRingMoved();
}

ui::FocusRingPlace MonthCalendarView::focusRingPlace() {
    if (CalendarDayCell* cell = focused_ ? cellForDate(*focused_) : nullptr)
        return {cell, ui::Rect(0, 0, cell->width(), cell->height())};
    return ui::View::focusRingPlace();
}

void MonthCalendarView::describeForAccessibility(ui::AccessibleInfo& info) const {
    info.role = QAccessible::List;
    // currentMonth is not const because it may load the configuration. The guard below means it
    // only reads here.
    auto& self = const_cast<MonthCalendarView&>(*this);
    if (configuration_) info.name = dates::monthTitle(self.currentMonth(), dates::spanishNamesLocale(), configuration_->calendar).toStdString();
}

QDate MonthCalendarView::shownDate(int index) const {
    const auto paths = reuse_.shownPaths();
    if (!configuration_ || index < 0 || index >= static_cast<int>(paths.size())) return {};
    std::vector<int> positions;
    for (const ui::IndexPath& path : paths) positions.push_back(path.item);
    // Sorting makes the index follow grid order whatever order shownPaths returns. With positions
    // 2..34 shown, index 0 is position 2, the grid's third day.
    std::sort(positions.begin(), positions.end());
    return firstGridDate(monthIndex_).addDays(positions[static_cast<std::size_t>(index)]);
}

int MonthCalendarView::accessibleItemCount() { return static_cast<int>(reuse_.shownPaths().size()); }

ui::AccessibleInfo MonthCalendarView::accessibleItem(int index) {
    ui::AccessibleInfo info;
    info.role = QAccessible::ListItem;
    const QDate date = shownDate(index);
    if (!date.isValid()) return info;
    const QCalendar& calendar = configuration_->calendar;
    // The day's number and its month in Spanish ("16 de diciembre"), as a reader says a date.
    const QString month = dates::spanishNamesLocale().monthName(date.month(calendar), QLocale::LongFormat).toLower();
    info.name = QString::number(date.day(calendar)).toStdString() + " de " + month.toStdString();
    // Today gets a spoken "hoy, " in front.
    if (date == QDate::currentDate()) info.name = "hoy, " + info.name;
    if (delegate_)
        if (const std::string summary = delegate_->accessibleSummary(*this, date); !summary.empty())
            info.name += ", " + summary;
    info.selectable = true;
    info.selected = selected_ && *selected_ == date;
    info.pressable = true;
    return info;
}

std::string MonthCalendarView::accessibleItemKey(int index) {
    const QDate date = shownDate(index);
    return date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string();
}

ui::View* MonthCalendarView::accessibleItemView(int index) {
    const QDate date = shownDate(index);
    return date.isValid() ? cellForDate(date) : nullptr;
}

int MonthCalendarView::accessibleIndexOfView(const ui::View& view) {
    // Linear search over the shown days; -1 when the view is not one of them.
    for (int i = 0, count = accessibleItemCount(); i < count; ++i)
        if (accessibleItemView(i) == &view) return i;
    return -1;
}

std::optional<int> MonthCalendarView::accessibleFocusedItem() {
    if (!hasFocus() || !focused_) return std::nullopt;
    for (int i = 0, count = accessibleItemCount(); i < count; ++i)
        if (shownDate(i) == *focused_) return i;
    return std::nullopt;
}

QRect MonthCalendarView::accessibleItemRect(int index) {
    ui::View* cell = accessibleItemView(index);
    return cell ? cell->geometry() : QRect();
}

bool MonthCalendarView::activateAccessibleItem(int index) {
    const QDate date = shownDate(index);
    return date.isValid() && selectDate(date);
}

void MonthCalendarView::focusInEvent(QFocusEvent* event) {
    ui::View::focusInEvent(event);
    ensureConfiguration();
    // A focused day whose cell is still on screen is kept; otherwise the place restarts in the
    // month on screen.
    if (!focused_ || !cellForDate(*focused_)) focused_ = firstPlaceInMonth();
    focusRingMoved();
}

void MonthCalendarView::keyPressEvent(QKeyEvent* event) {
    // The keypad flag is ignored so keypad arrows act like plain arrows. Any other modifier goes
    // to the base class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!focused_ || !plain) return ui::View::keyPressEvent(event);
    if (ui::isActivationKey(event->key(), event->modifiers())) {
        event->accept();
        selectDate(*focused_);
        return;
    }
    const QCalendar& calendar = configuration_->calendar;
    const QDate day = *focused_;
    const QDate month = dates::startOfMonth(day, calendar);
    QDate to;
    switch (event->key()) {
    case Qt::Key_Left: to = day.addDays(-1); break;
    case Qt::Key_Right: to = day.addDays(1); break;
    case Qt::Key_Up: to = day.addDays(-daysPerWeek); break;
    case Qt::Key_Down: to = day.addDays(daysPerWeek); break;
    // QDate::addMonths moves the day back to the end of a shorter month, so 31 January goes to the
    // last day of February.
    case Qt::Key_PageUp: to = day.addMonths(-1, calendar); break;
    case Qt::Key_PageDown: to = day.addMonths(1, calendar); break;
    case Qt::Key_Home: to = month; break;
    // The day before the first of the next month is the month's last day.
    case Qt::Key_End: to = dates::addMonths(month, 1, calendar).addDays(-1); break;
    default: return ui::View::keyPressEvent(event);
    }
    event->accept();
    // moveFocus may page to another month first; a target outside the range is ignored.
    moveFocus(to);
}

void MonthCalendarView::mousePressEvent(QMouseEvent* event) {
    pressedAt_.reset();
    // Only the left button records a press. Any other button clears it, so its release does
    // nothing.
    if (event->button() == Qt::LeftButton) pressedAt_ = event->position();
    event->accept();
}

void MonthCalendarView::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedAt_) return;
    const ui::Point from = *pressedAt_;
    pressedAt_.reset();
    const double dx = event->position().x() - from.x();
    event->accept();
    // Only horizontal travel counts. A 30-pixel drag left pages forward; a shorter one is treated
    // as a click.
    if (std::abs(dx) >= pageDragDistance) {
        scrollByMonths(dx < 0 ? 1 : -1);  // dragging the page to the left brings the next month
        return;
    }
    const auto pressed = dateAt(from);
    // A click selects only when press and release land on the same date.
    if (pressed && pressed == dateAt(event->position())) selectDate(*pressed);
}

void MonthCalendarView::wheelEvent(QWheelEvent* event) {
    const QPoint angle = event->angleDelta();
    // The dominant axis decides. Each whole step moves one month and the remainder is kept: -240
    // gives two months on, while +60 then +60 gives one month back.
    wheelAccumulated_ += std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    int months = 0;
    while (wheelAccumulated_ <= -wheelStep) {
        wheelAccumulated_ += wheelStep;
        ++months;
    }
    while (wheelAccumulated_ >= wheelStep) {
        wheelAccumulated_ -= wheelStep;
        --months;
    }
    if (months != 0) scrollByMonths(months);
    event->accept();
}

}  // namespace controls
