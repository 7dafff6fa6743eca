/*
 * Wraps a frameless QLineEdit in a control that draws its own border and placeholder. An event
 * filter catches the editor's focus moves and turns them into becomeFirstResponder and
 * resignFirstResponder. Those two keep editing_ and send the begin and end events. editing_ also
 * picks which overridable rectangle placeEditor gives the editor. Text, selection, font and echo
 * mode live in the editor and are read back from it.
 */
#include "platform/ui/controls/TextField.h"
#include "platform/ui/core/Theme.h"

#include "platform/ui/core/Font.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

// The editor is a child widget, owned by the field through Qt's parent.
TextField::TextField(const Rect& frame) : Control(frame), editor_(new QLineEdit(this)) {
    // The editor is the stop of Tab; Return there is the field's own (editingDidEndOnExit).
    setFocusPolicy(Qt::NoFocus);
    editor_->setFrame(false);
    editor_->setAttribute(Qt::WA_TranslucentBackground);
    editor_->setFont(theme::font(theme::fieldText));
    // Through this filter, a click or Tab into the editor starts editing and focus leaving it ends
    // editing.
    editor_->installEventFilter(this);
    applyPalette();
    connect(editor_, &QLineEdit::textEdited, this, [this] {
        update();  // the placeholder shows only while there is no text
        sendActions(ControlEvent::editingChanged);
    });
    // Return sends primaryActionTriggered before editingDidEndOnExit; by itself it does not end
    // editing.
    connect(editor_, &QLineEdit::returnPressed, this, [this] {
        sendActions(ControlEvent::primaryActionTriggered);
        sendActions(ControlEvent::editingDidEndOnExit);
    });
    placeEditor();
}

// Converted from QString as UTF-8.
std::string TextField::text() const { return editor_->text().toStdString(); }

void TextField::setText(const std::string& text) {
    editor_->setText(QString::fromStdString(text));
    update();
}

bool TextField::hasText() const { return !editor_->text().isEmpty(); }

std::string TextField::placeholder() const { return placeholder_ ? placeholder_->string : std::string(); }

void TextField::setPlaceholder(const std::string& placeholder) {
    // An empty string removes the placeholder instead of storing an empty one.
    setAttributedPlaceholder(placeholder.empty() ? std::nullopt
                                                 : std::optional<AttributedString>(AttributedString{placeholder, {}}));
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
    placeholder_ = std::move(placeholder);
    // The editor takes the focus: a screen reader names the field by its placeholder.
    editor_->setAccessibleName(QString::fromStdString(placeholder_ ? placeholder_->string : std::string()));
    update();
}

bool TextField::isSecureTextEntry() const { return editor_->echoMode() == QLineEdit::Password; }

void TextField::setSecureTextEntry(bool secure) {
    editor_->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

QFont TextField::font() const { return editor_->font(); }

void TextField::setFont(const QFont& font) {
    editor_->setFont(font);
    update();
}

void TextField::setTextColor(const QColor& color) {
    textColor_ = color;
    applyPalette();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    editor_->setAlignment(toQt(alignment) | Qt::AlignVCenter);
    update();
}

void TextField::setBorderStyle(BorderStyle style) {
    borderStyle_ = style;
    update();
}

void TextField::setTextInsets(EdgeInsets insets) {
    insets_ = insets;
    placeEditor();
}

// The length is in QString units, so a character outside the basic plane counts as two.
int TextField::endOfDocument() const { return static_cast<int>(editor_->text().size()); }

TextRange TextField::selectedTextRange() const {
    if (editor_->hasSelectedText()) {
        const int start = editor_->selectionStart();
        // The editor reports only the start and the selected text, so the end is the start plus
        // that text's length.
        return {start, start + static_cast<int>(editor_->selectedText().size())};
    }
    const int caret = editor_->cursorPosition();
    return {caret, caret};
}

// The ends are sorted and clamped. With 5 characters, {8, 3} becomes 3..5, a two-character
// selection; equal ends only move the caret.
void TextField::setSelectedTextRange(TextRange range) {
    const int end = endOfDocument();
    const int start = std::clamp(std::min(range.start, range.end), 0, end);
    const int stop = std::clamp(std::max(range.start, range.end), 0, end);
    if (start == stop) editor_->setCursorPosition(start);
    else editor_->setSelection(start, stop - start);
}

void TextField::applyPalette() {
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Text, textColor_);
    // A clear base lets the border and placeholder drawn by the field show through the editor.
    palette.setColor(QPalette::Base, theme::color(theme::clear));
    editor_->setPalette(palette);
}

Rect TextField::insetRect(const Rect& bounds) const {
    return bounds.adjusted(insets_.left, insets_.top, -insets_.right, -insets_.bottom);
}

// The three rectangles are each the field's own; an override of one leaves the others alone.
Rect TextField::textRectForBounds(const Rect& bounds) const { return insetRect(bounds); }

Rect TextField::editingRectForBounds(const Rect& bounds) const { return insetRect(bounds); }

Rect TextField::placeholderRectForBounds(const Rect& bounds) const { return insetRect(bounds); }

bool TextField::becomeFirstResponder() {
    if (!isEnabled()) return false;
    if (!editing_) {
        // Mark first: taking the focus reports back through the event filter.
        editing_ = true;
        if (!editor_->hasFocus()) editor_->setFocus(Qt::OtherFocusReason);
        placeEditor();
        update();
        sendActions(ControlEvent::editingDidBegin);
    }
    return true;
}

bool TextField::resignFirstResponder() {
    if (editing_) {
        editing_ = false;
        // Focus is cleared only if the editor still has it; when called from the focus-out filter,
        // it has already lost it.
        if (editor_->hasFocus()) editor_->clearFocus();
        placeEditor();
        update();
        sendActions(ControlEvent::editingDidEnd);
    }
    // Answers true even when the field was not editing.
    return true;
}

void TextField::setEnabled(bool enabled) {
    Control::setEnabled(enabled);
    editor_->setEnabled(enabled);
    // Disabling the field during an edit ends editing and sends editingDidEnd.
    if (!enabled && editing_) resignFirstResponder();
}

void TextField::layoutSubviews() { placeEditor(); }

// Each edge is rounded on its own and the size is their difference, so the editor lands on whole
// pixels: left 4.4 and right 100.6 give x 4 and width 97. Insets wider than the field give a zero
// size, never a negative one.
void TextField::placeEditor() {
    const Rect b = bounds();
    // The rectangles are asked for in local coordinates, with the origin at zero.
    const Rect r = editing_ ? editingRectForBounds(Rect(Point(0, 0), b.size()))
                            : textRectForBounds(Rect(Point(0, 0), b.size()));
    const int left = static_cast<int>(std::lround(r.left()));
    const int top = static_cast<int>(std::lround(r.top()));
    editor_->setGeometry(left, top, std::max(0, static_cast<int>(std::lround(r.right())) - left),
                         std::max(0, static_cast<int>(std::lround(r.bottom())) - top));
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::FocusIn) becomeFirstResponder();
        else if (event->type() == QEvent::FocusOut) {
            // Another window or a popup taking the keyboard for a while does not end editing.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) resignFirstResponder();
        }
    }
    // Events are passed on and never consumed here.
    return Control::eventFilter(watched, event);
}

void TextField::draw(QPainter& painter) {
    if (borderStyle_ != BorderStyle::none) {
        // The half-pixel inset keeps the 1-pixel pen inside the field and sharp.
        const QRectF area = QRectF(0, 0, width(), height()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(theme::color(theme::fieldBorder), 1));
        if (borderStyle_ == BorderStyle::roundedRect) {
            painter.setBrush(theme::color(theme::fieldBackground));
            painter.drawRoundedRect(area, 5, 5);
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(area);
        }
    }
    // Drawn only with a non-empty placeholder and no text. The placeholder's own font and colour
    // win over the field's font and the theme's placeholder colour.
    if (placeholder_ && !placeholder_->string.empty() && !hasText()) {
        const Rect area = placeholderRectForBounds(Rect(0, 0, width(), height()));
        painter.setFont(placeholder_->attributes.font.value_or(font()));
        painter.setPen(placeholder_->attributes.foregroundColor.value_or(theme::color(theme::placeholderText)));
        const Qt::Alignment horizontal = toQt(alignment_);
        painter.drawText(area, static_cast<int>(horizontal | Qt::AlignVCenter), QString::fromStdString(placeholder_->string));
    }
}

}  // namespace ui
