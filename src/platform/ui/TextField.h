#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/Theme.h"
#include "platform/ui/Label.h"

#include <string>

class QLineEdit;

namespace ui {

enum class BorderStyle { none, line, bezel, roundedRect };

// A one-line text input. Editing sends editingDidBegin, editingChanged, editingDidEnd and,
// on Return, editingDidEndOnExit and primaryActionTriggered.
class TextField : public Control {
    Q_OBJECT
public:
    explicit TextField(const Rect& frame = {});

    // The typed text; the empty text for an empty field.
    std::string text() const;
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);
    bool isSecureTextEntry() const;
    void setSecureTextEntry(bool secure);
    QFont font() const;
    void setFont(const QFont& font);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);
    // Space kept free inside the field on each side (subclasses draw labels and icons there).
    EdgeInsets textInsets() const { return insets_; }
    void setTextInsets(EdgeInsets insets);

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    bool isEditing() const { return isFirstResponder(); }

    void layoutSubviews() override;

    // The editor widget, for subclasses that style it.
    QLineEdit* editor() const { return editor_; }

protected:
    void draw(QPainter& painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPalette();
    QLineEdit* editor_;
    QColor textColor_ = theme::color(theme::plainText);
    TextAlignment alignment_ = TextAlignment::natural;
    BorderStyle borderStyle_ = BorderStyle::none;
    EdgeInsets insets_{0, 4, 0, 4};
};

}  // namespace ui
