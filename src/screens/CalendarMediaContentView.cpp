/*
 * A table screen listing the titles of one calendar day, each in a cell with its series' colour
 * dot. setDay stores the titles and sets the screen title, and reloads the table only once the
 * view is loaded; viewDidLoad registers the cell class and shows the note for an empty day. The
 * row count and each cell are read straight from the stored titles.
 */
#include "screens/CalendarMediaContentView.h"

#include "controls/CalendarDates.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/core/Theme.h"
#include "screens/DotView.h"
#include "support/EmptyListNote.h"

namespace {

constexpr double dotSize = 10;

// A title of the day beside a dot of its series' colour.
class DayTitleCell : public ui::TableViewCell {
public:
    // Cells share the screen background and show no selection highlight.
    DayTitleCell() : ui::TableViewCell(Style::defaultStyle) {
        setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
        setSelectionStyle(SelectionStyle::none);
        dot = contentView()->addSubview(std::make_unique<DotView>(ui::Rect(0, 0, dotSize, dotSize)));
        title = contentView()->addSubview(std::make_unique<ui::Label>());
        title->setFont(ui::systemFont(16));
        title->setTextColor(ui::theme::color(ui::theme::primaryText));
    }
    void layoutSubviews() override {
        ui::TableViewCell::layoutSubviews();
        const ui::Rect area = contentView()->bounds();
        if (dot) {
            // 16 points from the left edge, centred vertically in the row.
            dot->setFrame(ui::Rect(16, (area.height() - dotSize) / 2, dotSize, dotSize));
        }
        // The title starts at 16 + 10 + 12 = 38 and is area.width - 54 wide, which leaves 16
        // points at the right edge; in a narrow cell the width stops at zero.
        if (title) title->setFrame(ui::Rect(16 + dotSize + 12, 0, std::max(0.0, area.width() - 44 - dotSize), area.height()));
    }

    QPointer<DotView> dot;
    QPointer<ui::Label> title;
};

}  // namespace

CalendarMediaContentView::CalendarMediaContentView() = default;

void CalendarMediaContentView::setDay(const QDate& day, std::vector<CalendarDayTitle> titles) {
    titles_ = std::move(titles);
    // The pattern gives the day number, the literal "de" and the full month name, in the locale's
    // names.
    const QString name = controls::dates::spanishNamesLocale().toString(day, QStringLiteral("d 'de' MMMM"));
    navigationItem().setTitle(name.toStdString());
    // Without a loaded view the titles only wait; viewDidLoad shows the note, and the table asks
    // for its rows when it first appears.
    if (!isViewLoaded()) return;
    tableView()->reloadData();
    showEmptyNote();
}

void CalendarMediaContentView::viewDidLoad() {
    tableView()->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    // This identifier must match the one cellForRowAt dequeues with.
    tableView()->registerClass<DayTitleCell>("CalendarTitleCell");
    tableView()->setAccessibilityLabel("Estrenos del d\u00eda");
    showEmptyNote();
}

void CalendarMediaContentView::showEmptyNote() {
    // An empty text is set when there are titles, so a note left from an empty day is cleared.
    setEmptyListNote(*tableView(), titles_.empty() ? kNoTitlesThisDay : "");
}

int CalendarMediaContentView::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(titles_.size()); }

ui::TableViewCell* CalendarMediaContentView::cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) {
    auto* cell = tableView.dequeue<DayTitleCell>("CalendarTitleCell", indexPath);
    // A row outside the stored titles gets its cell back unfilled, without reading past the
    // vector.
    if (!cell || indexPath.row() < 0 || indexPath.row() >= static_cast<int>(titles_.size())) return cell;
    const CalendarDayTitle& entry = titles_[static_cast<std::size_t>(indexPath.row())];
    cell->title->setText(entry.title);
    cell->dot->setColor(entry.color);
    return cell;
}
