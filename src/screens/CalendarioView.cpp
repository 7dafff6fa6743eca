#include "screens/CalendarioView.h"

#include "controls/CalendarDates.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/Theme.h"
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
        if (!legend) return;
        legend->setFrame(ui::Rect(sideMargin, y, width, std::max(0.0, bounds().height() - y)));
        const double column = (width - sideMargin) / 2;
        double contentHeight = 0;
        for (auto [stack, x] : {std::pair{legendLeft, 0.0}, std::pair{legendRight, sideMargin + column}}) {
            if (!stack) continue;
            double height = 0;
            for (ui::View* view : stack->arrangedSubviews()) {
                auto* row = dynamic_cast<CalendarLegend*>(view);
                const double rowHeight = row ? row->heightForWidth(column) : legendRowHeight;
                view->setFrame(ui::Rect(0, height, column, rowHeight));
                height += rowHeight + stack->spacing();
            }
            height = std::max(0.0, height - stack->spacing());
            stack->setFrame(ui::Rect(x, 0, column, height));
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
    // A legend longer than its room is reached by Tab and scrolled by the arrows.
    legend_->setScrollsByKeyboard(true);
    legendStack_ = root->legendLeft = root->legend->addSubview(makeLegendColumn());
    legendStack2_ = root->legendRight = root->legend->addSubview(makeLegendColumn());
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
    currentCalendarData_.clear();
    navigationItem().setTitle(controls::dates::monthTitle(monthStart, controls::dates::spanishNamesLocale()).toStdString());
    // Two hours past the month's first midnight: still the first of the month for the site
    // when it reads the instant in UTC from a zone up to two hours east of it.
    const std::int64_t from = controls::dates::monthStartInstant(monthStart).addSecs(requestOffsetSeconds).toSecsSinceEpoch();
    clearLegend();
    mediaColors_.clear();
    const std::uint64_t generation = ++monthGeneration_;
    QPointer<CalendarioView> self(this);
    dispatch::main().async([self, from, generation] {
        if (!self) return;
        fetchCalendarMonth(from, [self, generation](bool failed, std::vector<Json> entries) {
            if (self) self->handleAnswer(generation, failed, entries);
        });
    });
}

void CalendarioView::clearLegend() {
    for (ui::StackView* stack : {legendStack_.data(), legendStack2_.data()}) {
        if (!stack) continue;
        for (ui::View* row : stack->arrangedSubviews()) {
            stack->removeArrangedSubview(row);
            row->removeFromSuperview();
        }
    }
    if (ui::View* root = viewIfLoaded()) root->setNeedsLayout();
}

void CalendarioView::handleAnswer(std::uint64_t generation, bool failed, const std::vector<Json>& entries) {
    // An answer for a month the user has already left would mix its series into this one.
    if (generation != monthGeneration_) return;
    if (!failed) {
        int legendCount = 0;
        std::vector<std::string> legendNames;
        for (const Json& entry : entries) addCalendarEntry(entry, legendCount, legendNames);
    }
    if (ui::View* root = viewIfLoaded()) root->setNeedsLayout();
    if (calendar_) calendar_->reloadData();
}

void CalendarioView::addCalendarEntry(const Json& entry, int& legendCount, std::vector<std::string>& legendNames) {
    const std::string title = entry["title"].stringValue();
    const std::string name = calendar::seriesNameFromTitle(title);
    const std::string slug = calendar::slugFromUrl(entry["url"].stringValue());
    const std::optional<double> start = entry["start"].number();
    if (!start || !std::isfinite(*start)) {
        console::line("calendar entry without a start: " + title);
        return;
    }
    const std::string key = calendar::dayKey(calendar::dayOfStart(std::llround(*start)));

    if (!mediaColors_.count(slug)) {
        const std::size_t index = mediaColors_.size() < calendar::palette().size()
                                      ? static_cast<std::size_t>(legendCount)
                                      : mediaColors_.size();
        mediaColors_[slug] = calendar::paletteColor(index);
    }
    const std::string color = mediaColors_[slug];
    currentCalendarData_.push_back({key, CalendarEntryRecord{color, slug, title}});

    if (std::find(legendNames.begin(), legendNames.end(), name) != legendNames.end()) return;
    legendNames.push_back(name);
    std::unique_ptr<CalendarLegend> row = loadCalendarLegendEntry();
    row->setBoundsSize(ui::Size(row->bounds().width(), legendRowHeight));
    row->configure(name, color);
    ui::StackView* column = legendCount % 2 == 0 ? legendStack_.data() : legendStack2_.data();
    if (column) column->addArrangedSubview(std::move(row));
    ++legendCount;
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
    for (const auto& [dayKey, record] : currentCalendarData_)
        if (dayKey == key) cell->addDot(record.color, record.slug);
    return cell;
}

void CalendarioView::didSelectDate(controls::MonthCalendarView&, const QDate& date, controls::CalendarDayCell* cell,
                                   const controls::DayCellState&) {
    showLoadingOverlay(view());
    calendarCollectionData_.clear();
    selectedDay_ = date;
    const std::string key = calendar::dayKey(date);
    for (const auto& [dayKey, record] : currentCalendarData_) {
        if (dayKey != key) continue;
        const bool listed = std::any_of(calendarCollectionData_.begin(), calendarCollectionData_.end(),
                                        [&](const CalendarDayTitle& shown) { return shown.title == record.title; });
        if (!listed) calendarCollectionData_.push_back({record.title, record.slug, record.color});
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
