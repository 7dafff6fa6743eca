/*
 * Wraps a frameless, transparent QLineEdit child inside a Control, so the control paints its own
 * border and background while the editor handles typing. Editor signals and the focus events seen
 * by the event filter become control events through sendActions. Text, placeholder, echo mode and
 * font pass straight through to the editor. Colour, alignment, border style and insets are also
 * kept in fields. layoutSubviews places the editor inside the text insets, and draw paints the
 * border around it.
 */
#include "platform/ui/TextField.h"
#include "platform/ui/Theme.h"

#include "platform/ui/Font.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace ui {

// The editor is a child of this widget, so Qt deletes it with the field; the event filter is what
// lets focus changes reach eventFilter.
TextField::TextField(const Rect& frame) : Control(frame), editor_(new QLineEdit(this)) {
    editor_->setFrame(false);
    editor_->setAttribute(Qt::WA_TranslucentBackground);
    editor_->setFont(theme::font(theme::fieldText));
    editor_->installEventFilter(this);
    applyPalette();
    // textEdited fires only for user edits and not for setText, so setting the text from code
    // sends no editingChanged.
    connect(editor_, &QLineEdit::textEdited, this, [this] { sendActions(ControlEvent::editingChanged); });
    connect(editor_, &QLineEdit::returnPressed, this, [this] {
        // Return sends primaryActionTriggered first and editingDidEndOnExit second, so handlers
        // see them in that order.
        sendActions(ControlEvent::primaryActionTriggered);
        sendActions(ControlEvent::editingDidEndOnExit);
    });
    layoutSubviews();
}

std::string TextField::text() const { return editor_->text().toStdString(); }

void TextField::setText(const std::string& text) { editor_->setText(QString::fromStdString(text)); }

std::string TextField::placeholder() const { return editor_->placeholderText().toStdString(); }

void TextField::setPlaceholder(const std::string& placeholder) {
    editor_->setPlaceholderText(QString::fromStdString(placeholder));
}

bool TextField::isSecureTextEntry() const { return editor_->echoMode() == QLineEdit::Password; }

void TextField::setSecureTextEntry(bool secure) {
    editor_->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

QFont TextField::font() const { return editor_->font(); }

void TextField::setFont(const QFont& font) { editor_->setFont(font); }

void TextField::setTextColor(const QColor& color) {
    textColor_ = color;
    applyPalette();
}

void TextField::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    // Vertical centring is always added, so the text stays centred in the editor's height whatever
    // the horizontal alignment.
    editor_->setAlignment(toQt(alignment) | Qt::AlignVCenter);
}

void TextField::setBorderStyle(BorderStyle style) {
    borderStyle_ = style;
    // Only the painted border depends on the style, so a repaint is enough and no relayout is
    // needed.
    update();
}

void TextField::setTextInsets(EdgeInsets insets) {
    insets_ = insets;
    layoutSubviews();
}

// A clear Base lets the border and background painted by draw show through the editor.
void TextField::applyPalette() {
    QPalette palette = editor_->palette();
    palette.setColor(QPalette::Text, textColor_);
    palette.setColor(QPalette::Base, theme::color(theme::clear));
    editor_->setPalette(palette);
}

// Reports true without checking whether the editor actually received focus.
bool TextField::becomeFirstResponder() {
    editor_->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TextField::resignFirstResponder() {
    editor_->clearFocus();
    return true;
}

bool TextField::isFirstResponder() const { return editor_->hasFocus(); }

void TextField::layoutSubviews() {
    const Rect b = bounds();
    // With a width of 200 and left and right insets of 4, the editor is 192 wide; a size that
    // would go negative is clamped to 0.
    editor_->setGeometry(static_cast<int>(insets_.left), static_cast<int>(insets_.top),
                         std::max(0, static_cast<int>(b.width() - insets_.left - insets_.right)),
                         std::max(0, static_cast<int>(b.height() - insets_.top - insets_.bottom)));
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        // The event is only observed: it is still passed on to the base filter, not consumed.
        if (event->type() == QEvent::FocusIn) sendActions(ControlEvent::editingDidBegin);
        else if (event->type() == QEvent::FocusOut) sendActions(ControlEvent::editingDidEnd);
    }
    return Control::eventFilter(watched, event);
}

void TextField::draw(QPainter& painter) {
    // A bezel style falls through to the else branch and draws the same plain rectangle as line.
    if (borderStyle_ == BorderStyle::none) return;
    // The half-pixel inset keeps the 1-pixel pen inside the widget, so the edge is not clipped.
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

}  // namespace ui
