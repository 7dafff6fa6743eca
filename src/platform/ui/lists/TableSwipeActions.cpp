// The swipe actions of a table row: revealed beside the row, one button per action.
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/core/Theme.h"

#include <QKeyEvent>
#include <QPainter>

namespace ui {
namespace {

// One action as the strip shows it: its colour, its image above its title.
class SwipeActionButton : public Button {
public:
    using Button::Button;

protected:
    // Draws image and title as one block centred vertically: the image is scaled to fit inside an
    // 8-point margin on each side and above the title's line, and the title sits just below it.
    void draw(QPainter& painter) override {
        const QRectF area(0, 0, width(), height());
        const QImage picture = image();
        const QString text = QString::fromStdString(title());
        const QFontMetricsF metrics(titleFont());
        // An empty title takes no height, so an image alone is centred in the button.
        const double textHeight = text.isEmpty() ? 0 : metrics.height();
        double y = area.center().y() - textHeight / 2;
        if (!picture.isNull()) {
            QSizeF size = picture.size();
            // The aspect ratio is kept; the floor of 0 keeps the size from going negative when the
            // row is shorter than the text plus margins.
            size.scale(QSizeF(area.width() - 16, std::max(0.0, area.height() - textHeight - 16)), Qt::KeepAspectRatio);
            const double top = area.center().y() - (size.height() + textHeight) / 2;
            painter.drawImage(QRectF(QPointF(area.center().x() - size.width() / 2, top), size), picture);
            y = top + size.height();
        }
        if (text.isEmpty()) return;
        painter.setFont(titleFont());
        painter.setPen(titleColor());
        painter.drawText(QRectF(0, y, area.width(), textHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, area.width() - 4));
    }
};

// One shape for both kinds of action, so the strip below is built once.
struct ShownAction {
    std::string title;
    QColor color;
    QImage image;
};

// An invalid (unset) colour falls back to the theme's colour for the action's style.
QColor colourFor(const QColor& given, bool destructive) {
    if (given.isValid()) return given;
    return theme::color(destructive ? theme::destructiveAction : theme::swipeActionNormal);
}

}  // namespace

bool TableView::revealSwipeActions(IndexPath indexPath) {
    // Any strip already shown is hidden first, so at most one row shows its actions.
    hideSwipeActions();
    const auto row = rectForRow(indexPath);
    if (!delegate_ || !row) return false;
    if (dataSource_ && !dataSource_->canEditRowAt(*this, indexPath)) return false;
    std::vector<ShownAction> actions;
    // A trailing configuration takes precedence over the edit actions; edit actions carry no
    // image.
    if (auto configuration = delegate_->trailingSwipeActionsConfigurationForRowAt(*this, indexPath)) {
        for (const auto& a : configuration->actions)
            actions.push_back({a.title, colourFor(a.backgroundColor, a.style == ContextualAction::Style::destructive), a.image});
    } else {
        for (const auto& a : delegate_->editActionsForRowAt(*this, indexPath))
            actions.push_back({a.title, colourFor(a.backgroundColor, a.style == TableViewRowAction::Style::destructive), {}});
    }
    // With no actions nothing is revealed and editing_ is left as it was.
    if (actions.empty()) return false;

    const double each = theme::size(theme::swipeActionWidth);
    const double width = each * static_cast<double>(actions.size());
    // The strip grows with the number of actions and ends at the row's right edge: 3 actions of
    // width 80 take the rightmost 240 points.
    auto strip = std::make_unique<View>(Rect(row->right() - width, row->top(), width, row->height()));
    // The button's handler checks through this pointer that the table still exists when it runs.
    QPointer<TableView> self(this);
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto button = std::make_unique<SwipeActionButton>(Rect(each * static_cast<double>(i), 0, each, row->height()));
        button->setBackgroundColor(actions[i].color);
        button->setTitle(actions[i].title);
        button->setTitleColor(theme::color(theme::swipeActionText));
        button->setTitleFont(theme::font(theme::swipeActionTitle));
        button->setImage(actions[i].image);
        // The title is captured by value and looked up again at click time, so performSwipeAction
        // acts on the first action with that title.
        button->addTarget([self, indexPath, title = actions[i].title](Control&) {
            if (!self) return;
            self->performSwipeAction(indexPath, title);
            // Checked again because the action's handler may have destroyed the table.
            if (self) self->hideSwipeActions();
        }, ControlEvent::touchUpInside);
        strip->addSubview(std::move(button));
    }
    swipeView_ = addSubview(std::move(strip));
    swiped_ = indexPath;
    editing_ = true;
    // Escape comes here first to hide them; the row is the keyboard's place.
    selection_.setFocused(indexPath);
    setFocus(Qt::OtherFocusReason);
    // The row moves aside to show them.
    if (TableViewCell* cell = cellForRow(indexPath)) cell->setFrame(row->translated(-width, 0));
    return true;
}

void TableView::hideSwipeActions() {
    if (swipeView_) swipeView_->removeFromSuperview();
    swipeView_ = nullptr;
    if (!swiped_) return;
    const IndexPath row = *swiped_;
    swiped_.reset();
    editing_ = false;
    // The row's frame is restored from its layout entry only if the cell is still shown and the
    // row still exists in the layout.
    if (TableViewCell* cell = reuse_.shownCell(row))
        if (auto it = rowIndex_.find({row.section, row.item}); it != rowIndex_.end())
            cell->setFrame(Rect(0, entries_[it->second].top, frame().width(), entries_[it->second].height));
}

void TableView::keyPressEvent(QKeyEvent* event) {
    // Escape closes the strip only with no modifiers and a strip shown; otherwise it gets the
    // list's usual key handling.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && swiped_) {
        hideSwipeActions();
        event->accept();
        return;
    }
    ItemListView::keyPressEvent(event);
}

}  // namespace ui
