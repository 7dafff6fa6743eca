#pragma once

#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"

#include <QColor>
#include <QFont>

#include <functional>
#include <optional>
#include <string>

// A one-line text field with a small title above the text (the floating label) and an
// underline below it. The title shows the error message while there is one, else the
// selected title (while editing or selected), the title or the placeholder, each passed
// through the title formatter. Text, underline and title take the colours of the field's
// state: disabled, error, editing or selected, highlighted, normal.
//
// Every setter stores its value and then refreshes what depends on it, also when the value
// does not change.
class FloatingLabelTextField : public ui::TextField {
    Q_OBJECT
    Q_PROPERTY(QColor placeholderColor READ placeholderColor WRITE setPlaceholderColor)
    Q_PROPERTY(QFont placeholderFont READ placeholderFontValue WRITE setPlaceholderFont)
    Q_PROPERTY(QFont titleFont READ titleFont WRITE setTitleFont)
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
    Q_PROPERTY(QColor errorColor READ errorColor WRITE setErrorColor)
    Q_PROPERTY(QColor selectedTitleColor READ selectedTitleColor WRITE setSelectedTitleColor)
    Q_PROPERTY(QColor selectedLineColor READ selectedLineColor WRITE setSelectedLineColor)
    Q_PROPERTY(QColor disabledColor READ disabledColor WRITE setDisabledColor)
    Q_PROPERTY(double lineHeight READ lineHeight WRITE setLineHeight)
    Q_PROPERTY(double selectedLineHeight READ selectedLineHeight WRITE setSelectedLineHeight)
public:
    using TitleFormatter = std::function<std::string(const std::string&)>;

    explicit FloatingLabelTextField(const ui::Rect& frame = {});

    // Writing direction of the text and the title; read from the interface at construction.
    bool isLTRLanguage() const { return isLTRLanguage_; }
    void setIsLTRLanguage(bool ltr);
    double titleFadeInDuration() const { return titleFadeInDuration_; }
    void setTitleFadeInDuration(double seconds) { titleFadeInDuration_ = seconds; }
    double titleFadeOutDuration() const { return titleFadeOutDuration_; }
    void setTitleFadeOutDuration(double seconds) { titleFadeOutDuration_ = seconds; }

    // The colour the caller gave, not the one shown (the state may show another).
    std::optional<QColor> textColor() const { return cachedTextColor_; }
    void setTextColor(std::optional<QColor> color);
    QColor placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const QColor& color);
    std::optional<QFont> placeholderFont() const { return placeholderFont_; }
    void setPlaceholderFont(std::optional<QFont> font);
    QFont titleFont() const { return titleFont_; }
    void setTitleFont(const QFont& font);
    QColor titleColor() const { return titleColor_; }
    void setTitleColor(const QColor& color);
    QColor lineColor() const { return lineColor_; }
    void setLineColor(const QColor& color);
    QColor errorColor() const { return errorColor_; }
    void setErrorColor(const QColor& color);
    std::optional<QColor> lineErrorColor() const { return lineErrorColor_; }
    void setLineErrorColor(std::optional<QColor> color);
    std::optional<QColor> textErrorColor() const { return textErrorColor_; }
    void setTextErrorColor(std::optional<QColor> color);
    std::optional<QColor> titleErrorColor() const { return titleErrorColor_; }
    void setTitleErrorColor(std::optional<QColor> color);
    QColor disabledColor() const { return disabledColor_; }
    void setDisabledColor(const QColor& color);
    QColor selectedTitleColor() const { return selectedTitleColor_; }
    void setSelectedTitleColor(const QColor& color);
    QColor selectedLineColor() const { return selectedLineColor_; }
    void setSelectedLineColor(const QColor& color);
    double lineHeight() const { return lineHeight_; }
    void setLineHeight(double points);
    double selectedLineHeight() const { return selectedLineHeight_; }
    void setSelectedLineHeight(double points);

    ui::View* lineView() const { return lineView_; }
    ui::Label* titleLabel() const { return titleLabel_; }
    const TitleFormatter& titleFormatter() const { return titleFormatter_; }
    void setTitleFormatter(TitleFormatter formatter) { titleFormatter_ = std::move(formatter); }
    std::optional<std::string> errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<std::string> message);
    std::optional<std::string> selectedTitle() const { return selectedTitle_; }
    void setSelectedTitle(std::optional<std::string> title);
    std::optional<std::string> title() const { return title_; }
    void setTitle(std::optional<std::string> title);

    void setText(const std::string& text) override;
    void setPlaceholder(const std::string& placeholder) override;
    void setSecureTextEntry(bool secure) override;
    bool isHighlighted() const override { return highlighted_; }
    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected) override;
    void setEnabled(bool enabled) override;

    // State.
    virtual bool isEditingOrSelected() const;
    virtual bool hasErrorText() const;
    virtual bool shouldShowTitle() const;

    // Refreshes.
    void refreshAppearance(bool animated);
    virtual void refreshColors();
    virtual void refreshLineColor();
    virtual void refreshTitleColor();
    void refreshTextColor();
    void refreshLineView();
    virtual void refreshTitleLabel(bool animated);
    virtual void refreshTitleVisibility(bool animated, std::function<void(bool)> completion = {});
    // Asks the title to stay shown (or not) even without text or error.
    virtual void setTitleVisibility(bool visible, bool animated = false, std::function<void(bool)> completion = {});
    virtual void refreshPlaceholder();
    virtual void applyTextAlignment();

    // Geometry: only the size of the bounds counts.
    virtual ui::Rect titleLabelFrame(const ui::Rect& bounds, bool editing) const;
    virtual ui::Rect lineViewFrame(const ui::Rect& bounds, bool editing) const;
    virtual double titleLabelHeight() const;
    virtual double textAreaHeight() const;

    ui::Rect textRectForBounds(const ui::Rect& bounds) const override;
    ui::Rect editingRectForBounds(const ui::Rect& bounds) const override;
    ui::Rect placeholderRectForBounds(const ui::Rect& bounds) const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void layoutSubviews() override;
    ui::Size intrinsicContentSize() const override;
    // The design-time preview: title at the top, line active, field selected.
    void prepareForInterfaceBuilder();

    // The action for every edit of the text.
    virtual void editingChanged();

    // Formats like the default title formatter: upper case for the user's locale.
    static std::string defaultTitleFormatter(const std::string& text);

private:
    QFont placeholderFontValue() const { return placeholderFont_.value_or(font()); }
    void installTitleLabel();
    void installLineView();

    bool isLTRLanguage_ = true;
    double titleFadeInDuration_ = 0.2;
    double titleFadeOutDuration_ = 0.3;
    std::optional<QColor> cachedTextColor_;
    QColor placeholderColor_;
    std::optional<QFont> placeholderFont_;
    QFont titleFont_;
    QColor titleColor_;
    QColor lineColor_;
    QColor errorColor_;
    std::optional<QColor> lineErrorColor_;
    std::optional<QColor> textErrorColor_;
    std::optional<QColor> titleErrorColor_;
    QColor disabledColor_;
    QColor selectedTitleColor_;
    QColor selectedLineColor_;
    double lineHeight_ = 0.5;
    double selectedLineHeight_ = 1.0;
    ui::View* lineView_ = nullptr;     // owned as a subview
    ui::Label* titleLabel_ = nullptr;  // owned as a subview
    TitleFormatter titleFormatter_ = &FloatingLabelTextField::defaultTitleFormatter;
    std::optional<std::string> errorMessage_;
    bool highlighted_ = false;
    bool renderingInInterfaceBuilder_ = false;
    std::optional<std::string> selectedTitle_;
    std::optional<std::string> title_;
    bool titleVisible_ = false;
};
