/*
 * Builds a table row from a content view that holds an image view, a text label and, for every
 * style but the default, a detail label, and places them by style, accessory and the cell's frame.
 * A self-sizing caller reaches contentFittingSize through the content view's fitting size. The
 * accessory, separator and selection setters store their flag and request a repaint. The separator
 * line, selection fill and accessory glyph are painted in draw rather than as subviews.
 */
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/core/Theme.h"

#include "platform/ui/core/Font.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <QPainter>

#include <cmath>

namespace ui {
namespace {

// The content view of a cell: its fitting size is what the cell's content needs.
class CellContentView : public View {
public:
    using View::View;
    // Defers to the cell only while its superview is a TableViewCell, so a subclass's override of
    // contentFittingSize decides the row's size; anywhere else it measures like a plain view.
    Size systemLayoutSizeFitting(Size target, float horizontalPriority, float verticalPriority) const override {
        if (auto* cell = dynamic_cast<const TableViewCell*>(superview()))
            return cell->contentFittingSize(target, horizontalPriority, verticalPriority);
        return View::systemLayoutSizeFitting(target, horizontalPriority, verticalPriority);
    }
};

}  // namespace

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect(0, 0, theme::size(theme::cellWidth), theme::size(theme::tableRowHeight))), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(theme::color(theme::cellBackground));
    // The content view exists before layoutSubviews first runs. detail_ is made only here, so it
    // stays null for the default style for the cell's whole life.
    content_ = addSubview(std::make_unique<CellContentView>(Rect(0, 0, theme::size(theme::cellWidth), theme::size(theme::tableRowHeight))));
    image_ = content_->addSubview(std::make_unique<ImageView>());
    image_->setContentMode(ContentMode::scaleAspectFit);
    text_ = content_->addSubview(std::make_unique<Label>());
    text_->setFont(theme::font(theme::cellText));
    if (style != Style::defaultStyle) {
        detail_ = content_->addSubview(std::make_unique<Label>());
        detail_->setFont(theme::font(style == Style::subtitle ? theme::cellSubtitle : theme::cellText));
        detail_->setTextColor(theme::color(theme::detailText));
        if (style == Style::value1) detail_->setTextAlignment(TextAlignment::right);
    }
    // Places the subviews once at the default row size, so a cell used before any resize already
    // has its frames.
    layoutSubviews();
}

// Layout is redone because an accessory takes width from the content view, and the repaint draws
// the new glyph.
void TableViewCell::setAccessoryType(AccessoryType type) {
    accessory_ = type;
    layoutSubviews();
    update();
}

void TableViewCell::setShowsSeparator(bool shows) {
    separator_ = shows;
    update();
}

Size TableViewCell::contentFittingSize(Size target, float horizontalPriority, float verticalPriority) const {
    // Each dimension is taken from the target only when its priority is required, and a required
    // height returns at once without measuring the labels. Otherwise the width is the cell's
    // current frame width.
    const double width = horizontalPriority >= layoutPriority::required ? target.width() : frame().width();
    if (verticalPriority >= layoutPriority::required) return {width, target.height()};
    // The labels stacked (subtitle) or side by side, between the cell's vertical margins.
    const double margin = theme::size(theme::cellVerticalMargin);
    // Example: a 320-point width gives the labels 290 points to wrap in. A 20-point text and a
    // 16-point detail make 36 for subtitle and 20 side by side, plus twice the vertical margin,
    // rounded up.
    const double textWidth = std::max(0.0, width - 30);
    double height = text_->sizeThatFits(Size(textWidth, 0)).height();
    if (detail_) {
        const double detail = detail_->sizeThatFits(Size(textWidth, 0)).height();
        height = style_ == Style::subtitle ? height + detail : std::max(height, detail);
    }
    return {width, std::ceil(height + 2 * margin)};
}

void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    update();
}

void TableViewCell::layoutSubviews() {
    // Returns while no content view exists yet, as when layout is requested before the constructor
    // has built the subviews.
    if (!content_) return;
    const double w = frame().width();
    const double h = frame().height();
    // Example: a 320 by 44 cell with a disclosure indicator and an image gets a 290-wide content
    // view and a 36 by 36 image at (15, 4). Text starts at x = 61 with labels 214 wide, or 107
    // each for value1 and value2.
    const double accessoryWidth = accessory_ == AccessoryType::none ? 0 : 30;
    content_->setFrame(Rect(0, 0, std::max(0.0, w - accessoryWidth), h));
    double left = 15;
    if (!image_->image().isNull()) {
        image_->setFrame(Rect(15, 4, h - 8, h - 8));
        left += h - 8 + 10;
    } else {
        image_->setFrame(Rect(0, 0, 0, 0));
    }
    // Clamped at zero, so a very narrow cell gets empty label frames rather than negative widths.
    const double width = std::max(0.0, content_->frame().width() - left - 15);
    switch (style_) {
    case Style::defaultStyle: text_->setFrame(Rect(left, 0, width, h)); break;
    // The subtitle and value cases dereference detail_, which the constructor created for exactly
    // those styles.
    case Style::subtitle:
        text_->setFrame(Rect(left, h * 0.1, width, h * 0.45));
        detail_->setFrame(Rect(left, h * 0.55, width, h * 0.35));
        break;
    case Style::value1:
    case Style::value2:
        text_->setFrame(Rect(left, 0, width / 2, h));
        detail_->setFrame(Rect(left + width / 2, 0, width / 2, h));
        break;
    }
}

// Selection fills the whole bounds unless the selection style is none. The separator runs from the
// inset to the right edge along the bottom.
void TableViewCell::draw(QPainter& painter) {
    if (selected_ && selectionStyle_ != SelectionStyle::none)
        painter.fillRect(QRectF(0, 0, width(), height()), theme::color(theme::cellSelection));
    if (separator_) {
        const double inset = theme::size(theme::separatorInset);
        const double thickness = theme::size(theme::separatorThickness);
        painter.fillRect(QRectF(inset, height() - thickness, width() - inset, thickness), theme::color(theme::cellSeparator));
    }
    if (accessory_ == AccessoryType::disclosureIndicator) {
        painter.setPen(QPen(theme::color(theme::disclosureIndicator), 2));
        // The chevron points right, its tip 16 points from the right edge at mid height. The
        // checkmark spans 10 to 22 points from the right edge in the view's tint color.
        const double x = width() - 18, y = height() / 2;
        painter.drawLine(QPointF(x - 4, y - 6), QPointF(x + 2, y));
        painter.drawLine(QPointF(x + 2, y), QPointF(x - 4, y + 6));
    } else if (accessory_ == AccessoryType::checkmark) {
        painter.setPen(QPen(tintColor(), 2));
        const double x = width() - 22, y = height() / 2;
        painter.drawLine(QPointF(x, y), QPointF(x + 4, y + 5));
        painter.drawLine(QPointF(x + 4, y + 5), QPointF(x + 12, y - 6));
    }
}

}  // namespace ui
