#include "screens/CalendarioView.h"

#include "controls/CalendarDates.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/core/SystemColors.h"
#include "platform/ui/core/Theme.h"
#include "screens/CalendarEntries.h"
#include "screens/CalendarLegend.h"
#include "screens/CalendarMediaContentView.h"
#include "screens/CalendarMonthRequest.h"
#include "screens/CustomCalendarCell.h"
#include "support/LoadingOverlay.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

constexpr double weekdayHeaderHeight = 24;
constexpr double legendRowHeight = 20;
constexpr double sideMargin = 8;
constexpr double legendTopGap = 12;
// How far the range reaches on either side of today's month.
constexpr int monthsAroundToday = 12;
constexpr std::int64_t requestOffsetSeconds = 2 * 3600;

// The screen's layout: weekday names, the month grid, then the legend's two columns in a list
// that scrolls when the month has more series than the room below the grid holds.
class CalendarRootView : public ui::View {
public:
    QPointer<ui::View> weekdays;
    QPointer<controls::MonthCalendarView> calendar;
    QPointer<ui::ScrollView> legend;
    QPointer<ui::StackView> legendLeft;
    QPointer<ui::StackView> legendRight;
    QPointer<ui::Label> note;

    void layoutSubviews() override {
        const double width = bounds().width() - 2 * sideMargin;
        double y = sideMargin;
        if (weekdays) {
            weekdays->setFrame(ui::Rect(sideMargin, y, width, weekdayHeaderHeight));
            const auto labels = weekdays->subviews();
            for (std::size_t i = 0; i < labels.size(); ++i)
                labels[i]->setFrame(ui::Rect(i * width / 7, 0, width / 7, weekdayHeaderHeight));
            y += weekdayHeaderHeight;
        }
        const double gridHeight = std::min(width * 6 / 7, std::max(0.0, bounds().height() * 0.6));
        if (calendar) calendar->setFrame(ui::Rect(sideMargin, y, width, gridHeight));
        y += gridHeight + legendTopGap;
        if (note) note->setFrame(ui::Rect(sideMargin, y, width, note->isHidden() ? 0.0 : 48.0));
        if (!legend) return;
        legend->setFrame(ui::Rect(sideMargin, y, width, std::max(0.0, bounds().height() - y)));
        const double column = (width - sideMargin) / 2;
        double contentHeight = 0;
        for (auto [stack, x] : {std::pair{legendLeft, 0.0}, std::pair{legendRight, sideMargin + column}}) {
            if (!stack) continue;
            double height = 0;
            for (ui::View* view : stack->arrangedSubviews()) {
                auto* slice = dynamic_cast<CalendarLegendSlice*>(view);
                if (!slice) continue;
                // A busy month has hundreds of rows, laid out again as each slice of them comes:
                // only the new ones and those that moved are touched.
                double sliceHeight = 0;
                for (CalendarLegend* row : slice->rows()) {
                    if (!row) continue;
                    const double rowHeight = row->heightForWidth(column);
                    const ui::Rect place(0, sliceHeight, column, rowHeight);
                    if (row->frame() != place) row->setFrame(place);
                    sliceHeight += rowHeight + stack->spacing();
                }
                const ui::Rect place(0, height, column, std::max(0.0, sliceHeight - stack->spacing()));
                if (slice->frame() != place) slice->setFrame(place);
                height += sliceHeight;
            }
            height = std::max(0.0, height - stack->spacing());
            if (const ui::Rect place(x, 0, column, height); stack->frame() != place) stack->setFrame(place);
            contentHeight = std::max(contentHeight, height);
        }
        legend->setContentSize(ui::Size(width, contentHeight + sideMargin));
    }
};

// The locale's narrow weekday names ("L", "M", "X", ...), from its first weekday.
std::unique_ptr<ui::View> makeWeekdayHeader(const QLocale& locale) {
    auto header = std::make_unique<ui::View>();
    for (int i = 0; i < 7; ++i) {
        const int day = (static_cast<int>(locale.firstDayOfWeek()) - 1 + i) % 7 + 1;
        auto label = std::make_unique<ui::Label>();
        label->setText(locale.standaloneDayName(day, QLocale::NarrowFormat).toUpper().toStdString());
        label->setFont(ui::boldSystemFont(12));
        label->setTextColor(ui::theme::color(ui::theme::secondaryText));
        label->setTextAlignment(ui::TextAlignment::center);
        header->addSubview(std::move(label));
    }
    return header;
}

std::unique_ptr<ui::StackView> makeLegendColumn() {
    auto stack = std::make_unique<ui::StackView>(ui::Rect(), ui::StackView::Axis::vertical);
    stack->setSpacing(2);
    // A column grows at its bottom as its rows come a slice at a time: only what it gains is
    // painted, not the rows already shown.
    stack->setAttribute(Qt::WA_StaticContents);
    return stack;
}

}  // namespace

CalendarioView::CalendarioView() = default;

void CalendarioView::loadView() {
    auto root = std::make_unique<CalendarRootView>();
    root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    weekdayHeader_ = root->weekdays = root->addSubview(makeWeekdayHeader(controls::dates::spanishNamesLocale()));
    auto grid = std::make_unique<controls::MonthCalendarView>();
    grid->registerClass<customCalendarCell>("dayCell");
    grid->setDataSource(this);
    grid->setDelegate(this);
    calendar_ = root->calendar = root->addSubview(std::move(grid));
    legend_ = root->legend = root->addSubview(std::make_unique<ui::ScrollView>());
    // A legend longer than its room is reached by Tab and scrolled by the arrows; a screen
    // reader that lands on it hears a named group, which reads the rows it shows.
    legend_->setScrollsByKeyboard(true);
    legend_->setAccessibilityLabel("Leyenda");
    legend_->setAccessibilityRole(QAccessible::Grouping);
    legendStack_ = root->legendLeft = root->legend->addSubview(makeLegendColumn());
    legendStack2_ = root->legendRight = root->legend->addSubview(makeLegendColumn());
    auto note = std::make_unique<ui::Label>();
    note->setFont(ui::systemFont(14));
    note->setTextColor(ui::theme::color(ui::theme::secondaryText));
    note->setNumberOfLines(2);
    note->setHidden(true);
    failureNote_ = root->note = root->addSubview(std::move(note));
    setView(std::move(root));
}

void CalendarioView::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    prepareCalendarView();
}

controls::MonthCalendarConfiguration CalendarioView::calendarConfiguration(controls::MonthCalendarView&) {
    // The range follows today, so the month the screen scrolls to at every appearance exists.
    const QDate today = QDate::currentDate();
    controls::MonthCalendarConfiguration config;
    config.startDate = controls::dates::addMonths(today, -monthsAroundToday);
    config.endDate = controls::dates::addMonths(today, monthsAroundToday + 1).addDays(-1);
    config.numberOfRows = 6;
    config.calendar = QCalendar();
    config.showsDaysBeforeMonth = true;
    config.showsDaysAfterMonth = true;
    config.firstDayOfWeek = controls::dates::spanishNamesLocale().firstDayOfWeek();
    return config;
}

void CalendarioView::prepareCalendarView() {
    if (!calendar_) return;
    calendar_->setMinimumLineSpacing(0);
    calendar_->setMinimumInteritemSpacing(0);
    calendar_->visibleDates([this](const controls::VisibleDates& dates) {
        if (!dates.monthDates.empty()) navigationItem().setTitle(controls::dates::monthTitle(dates.monthDates.front(), controls::dates::spanishNamesLocale()).toStdString());
    });
    console::debug(QDate::currentDate().toString(Qt::ISODate).toStdString());
    calendar_->scrollToDate(QDate::currentDate(), true, true);
}

void CalendarioView::didScrollToMonth(controls::MonthCalendarView&, const controls::VisibleDates& dates) {
    showMonth(dates);
}

void CalendarioView::showMonth(const controls::VisibleDates& dates) {
    const QDate monthStart = controls::dates::startOfMonth(dates.monthDates.empty() ? dates.month : dates.monthDates.front());
    // The month left goes on a global queue: freeing thousands of entries took a good part of
    // the frame that turns the month.
    if (!month_.entries.empty()) {
        auto left = std::make_shared<CalendarMonth>(std::move(month_));
        dispatch::global().async([left = std::move(left)]() mutable { left.reset(); });
    }
    month_ = CalendarMonth();
    navigationItem().setTitle(controls::dates::monthTitle(monthStart, controls::dates::spanishNamesLocale()).toStdString());
    // Two hours past the month's first midnight: still the first of the month for the site
    // when it reads the instant in UTC from a zone up to two hours east of it.
    const std::int64_t from = controls::dates::monthStartInstant(monthStart).addSecs(requestOffsetSeconds).toSecsSinceEpoch();
    clearLegend();
    const std::uint64_t generation = ++monthGeneration_;
    QPointer<CalendarioView> self(this);
    dispatch::main().async([self, from, generation] {
        if (!self) return;
        fetchCalendarMonth(from, [self, generation](bool failed, CalendarMonth month,
                                                    std::optional<site::RequestFailure> why) {
            if (self) self->handleAnswer(generation, failed, std::move(month), why);
        });
    });
}

std::vector<CalendarLegend*> CalendarioView::legendRows(std::size_t column) const {
    std::vector<CalendarLegend*> rows;
    const ui::StackView* stack = column == 0 ? legendStack_.data() : legendStack2_.data();
    if (!stack) return rows;
    for (ui::View* view : stack->arrangedSubviews())
        if (auto* slice = dynamic_cast<CalendarLegendSlice*>(view))
            for (CalendarLegend* row : slice->rows())
                if (row) rows.push_back(row);
    return rows;
}

void CalendarioView::clearLegend() {
    // The slices stay where they are, shown to Qt: they leave the arrangement (the column closes
    // to nothing at the next layout) and fade out, so the month left is neither drawn nor read,
    // and the next month configures their rows again instead of making new ones.
    for (std::size_t c = 0; c < spareSlices_.size(); ++c) {
        ui::StackView* column = c == 0 ? legendStack_.data() : legendStack2_.data();
        if (!column) continue;
        std::deque<QPointer<CalendarLegendSlice>> spare;
        // The slices just left come first: they lie at the column's top, where the next rows go,
        // so the spares left over stay below the column's end.
        for (ui::View* view : column->takeArrangedSubviews()) {
            auto* slice = dynamic_cast<CalendarLegendSlice*>(view);
            if (!slice) {
                ui::deleteViewLater(view);
                continue;
            }
            // Without a repaint of its own: a slice asking for one is a widget Qt's next paint
            // weighs against each of its siblings; the column closing repaints the place anyway.
            slice->setUpdatesEnabled(false);
            slice->setAlpha(0);
            spare.emplace_back(slice);
        }
        for (QPointer<CalendarLegendSlice>& slice : spareSlices_[c])
            if (slice) spare.push_back(std::move(slice));
        spareSlices_[c] = std::move(spare);
    }
    if (ui::View* shown = viewIfLoaded()) shown->setNeedsLayout();
}

void CalendarioView::retireSpareRows(std::uint64_t generation) {
    // A month changed meanwhile takes the spares as its own rows.
    if (generation != monthGeneration_) return;
    constexpr std::size_t kRowsAtOnce = 150;
    std::size_t deleted = 0;
    for (auto& spare : spareSlices_) {
        while (!spare.empty() && deleted < kRowsAtOnce) {
            if (CalendarLegendSlice* slice = spare.back()) {
                deleted += slice->rows().size();
                ui::deleteViewLater(slice);
            }
            spare.pop_back();
        }
    }
    if (spareSlices_[0].empty() && spareSlices_[1].empty()) return;
    QPointer<CalendarioView> self(this);
    dispatch::main().async([self, generation] {
        if (self) self->retireSpareRows(generation);
    });
}

void CalendarioView::handleAnswer(std::uint64_t generation, bool failed, CalendarMonth month,
                                  const std::optional<site::RequestFailure>& why) {
    // An answer for a month the user has already left would mix its series into this one.
    if (generation != monthGeneration_) return;
    // A month that could not be read, and was not read before either, is said to be missing
    // and why; a month read before stands in (the app's band says it is the stored copy).
    if (failureNote_) {
        failureNote_->setText(failed && why ? "No se ha podido cargar el calendario. " + site::failureMessage(*why) : "");
        failureNote_->setHidden(!failed);
    }
    if (!failed) {
        month_ = std::move(month);
        addLegendRows(generation, 0);
    } else {
        retireSpareRows(generation);
    }
    if (ui::View* root = viewIfLoaded()) root->setNeedsLayout();
    if (calendar_) calendar_->reloadData();
}

void CalendarioView::addLegendRows(std::uint64_t generation, std::size_t from) {
    // As many rows as one frame makes easily; a busy month's hundreds follow over the next turns.
    constexpr std::size_t kRowsAtOnce = 12;
    if (generation != monthGeneration_) return;
    const std::vector<CalendarLegendRow>& rows = month_.legendRows;
    const std::size_t end = std::min(rows.size(), from + kRowsAtOnce);
    std::array<std::vector<std::pair<std::string, std::string>>, 2> series;
    for (std::size_t i = from; i < end; ++i) series[rows[i].column == 0 ? 0 : 1].emplace_back(rows[i].name, rows[i].color);
    for (std::size_t c = 0; c < series.size(); ++c) {
        ui::StackView* column = c == 0 ? legendStack_.data() : legendStack2_.data();
        if (!column || series[c].empty()) continue;
        std::deque<QPointer<CalendarLegendSlice>>& spare = spareSlices_[c];
        std::size_t shown = 0;
        while (shown < series[c].size() && !spare.empty()) {
            QPointer<CalendarLegendSlice> slice = spare.front();
            spare.pop_front();
            if (!slice) continue;
            shown += slice->showSeries(series[c], shown);
            // On top of its siblings, where a repaint asked for is weighed against none of them
            // (the slices do not overlap: the order is not seen).
            slice->raise();
            slice->setUpdatesEnabled(true);
            slice->setAlpha(1);
            column->arrangeSubview(slice.data());
        }
        if (shown == series[c].size()) continue;
        // The rows go into the slice before it joins the column: it is shown once, with them.
        auto slice = std::make_unique<CalendarLegendSlice>();
        for (; shown < series[c].size(); ++shown) {
            std::unique_ptr<CalendarLegend> row = loadCalendarLegendEntry();
            row->setBoundsSize(ui::Size(row->bounds().width(), legendRowHeight));
            row->configure(series[c][shown].first, series[c][shown].second);
            slice->addRow(std::move(row));
        }
        column->addArrangedSubview(std::move(slice));
    }
    if (ui::View* root = viewIfLoaded()) root->setNeedsLayout();
    if (end >= rows.size()) {
        retireSpareRows(generation);
        return;
    }
    QPointer<CalendarioView> self(this);
    dispatch::main().async([self, generation, end] {
        if (self) self->addLegendRows(generation, end);
    });
}

controls::CalendarDayCell* CalendarioView::cellForDate(controls::MonthCalendarView& calendar, const QDate& date,
                                                       const controls::DayCellState& state, ui::IndexPath indexPath) {
    auto* cell = calendar.dequeue<customCalendarCell>("dayCell", indexPath);
    if (!cell) return nullptr;
    cell->day()->setText(state.text.toStdString());
    cell->clearDots();
    cell->day()->setTextColor(state.belongsToMonth ? ui::theme::color(ui::theme::white) : ui::systemColor::lightGray());
    cell->setToday(date == QDate::currentDate());
    const std::string key = calendar::dayKey(date);
    cell->slug.clear();
    if (auto day = month_.entriesOfDay.find(key); day != month_.entriesOfDay.end())
        for (std::size_t i : day->second) cell->addDot(month_.entries[i].second.dot, month_.entries[i].second.slug);
    return cell;
}

std::string CalendarioView::accessibleSummary(controls::MonthCalendarView&, const QDate& date) {
    const auto day = month_.entriesOfDay.find(calendar::dayKey(date));
    if (day == month_.entriesOfDay.end()) return {};
    // Counted as the day's list shows them: one row per title.
    std::unordered_set<std::string> titles;
    for (std::size_t i : day->second) titles.insert(month_.entries[i].second.title);
    if (titles.empty()) return {};
    return std::to_string(titles.size()) + (titles.size() == 1 ? " estreno" : " estrenos");
}

void CalendarioView::didSelectDate(controls::MonthCalendarView&, const QDate& date, controls::CalendarDayCell* cell,
                                   const controls::DayCellState&) {
    showLoadingOverlay(view());
    calendarCollectionData_.clear();
    selectedDay_ = date;
    // The day's titles in the order of the answer, each once.
    if (auto day = month_.entriesOfDay.find(calendar::dayKey(date)); day != month_.entriesOfDay.end()) {
        std::unordered_set<std::string> listed;
        for (std::size_t i : day->second) {
            const CalendarEntryRecord& record = month_.entries[i].second;
            if (listed.insert(record.title).second) calendarCollectionData_.push_back({record.title, record.slug, record.color});
        }
    }
    // The day's series need no work before the list opens; the overlay goes once the
    // (empty) work for each distinct slug is done.
    (void)cell;
    QPointer<CalendarioView> self(this);
    dispatch::main().async([self] {
        if (!self) return;
        hideLoadingOverlay(self->view());
        self->performSegue("CalendarMediaContent");
    });
}

void CalendarioView::prepare(ui::StoryboardSegue& segue, const std::any&) {
    if (segue.identifier() != "CalendarMediaContent") return;
    if (auto* content = segue.destinationAs<CalendarMediaContentView>())
        content->setDay(selectedDay_, calendarCollectionData_);
}
