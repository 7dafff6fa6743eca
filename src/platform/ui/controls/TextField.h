#pragma once

#include "platform/ui/view/TextEditing.h"
#include "platform/ui/core/AttributedString.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/controls/Label.h"

#include <optional>
#include <string>

class QLineEdit;

namespace ui {

enum class BorderStyle { none, line, bezel, roundedRect };

// A span of the text between two positions (UTF-16 offsets); an empty range is the caret.
struct TextRange {
    int start = 0;
    int end = 0;
    bool empty() const { return start == end; }
    bool operator==(const TextRange&) const = default;
};

// A one-line text input. Editing sends editingDidBegin, editingChanged, editingDidEnd and,
// on Return, editingDidEndOnExit and primaryActionTriggered.
//
// Subclasses shape the field through the three rectangles: the text is drawn in
// textRectForBounds while the field is not editing and in editingRectForBounds while it
// is; the placeholder is drawn in placeholderRectForBounds while there is no text.
class TextField : public Control, public TextEditing {
    Q_OBJECT
public:
    explicit TextField(const Rect& frame = {});

    // The typed text; the empty text for an empty field.
    std::string text() const;
    virtual void setText(const std::string& text);
    bool hasText() const;
    std::string placeholder() const;
    // Sets the placeholder text in the field's own placeholder colour and font.
    virtual void setPlaceholder(const std::string& placeholder);
    // The placeholder with its drawing attributes; none when there is no placeholder.
    std::optional<AttributedString> attributedPlaceholder() const { return placeholder_; }
    void setAttributedPlaceholder(std::optional<AttributedString> placeholder);
    bool isSecureTextEntry() const;
    virtual void setSecureTextEntry(bool secure);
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

    // Caret and selection, as positions in the text.
    int beginningOfDocument() const { return 0; }
    int endOfDocument() const;
    TextRange selectedTextRange() const;
    void setSelectedTextRange(TextRange range);

    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect editingRectForBounds(const Rect& bounds) const;
    virtual Rect placeholderRectForBounds(const Rect& bounds) const;

    // Starts or ends editing; a click into the field starts it too. Both answer whether the
    // field took (or gave up) the keyboard.
    virtual bool becomeFirstResponder();
    bool resignFirstResponder() override;
    bool isFirstResponder() const { return editing_; }
    bool isEditing() const override { return editing_; }

    void setEnabled(bool enabled) override;
    void layoutSubviews() override;

    // The editor widget, for subclasses that style it.
    QLineEdit* editor() const { return editor_; }

protected:
    void draw(QPainter& painter) override;
    void describeForAccessibility(AccessibleInfo& info) const override;
    void keyActivated() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPalette();
    void placeEditor();
    Rect insetRect(const Rect& bounds) const;
    QLineEdit* editor_;
    std::optional<AttributedString> placeholder_;
    QColor textColor_ = theme::color(theme::plainText);
    TextAlignment alignment_ = TextAlignment::natural;
    BorderStyle borderStyle_ = BorderStyle::none;
    EdgeInsets insets_{0, 4, 0, 4};
    bool editing_ = false;
};

}  // namespace ui
