/*
 * Implements a text field whose title label floats above the text, with a line drawn under it.
 * Each setter stores its value and calls the matching refresh. refreshAppearance runs colors, then
 * line geometry, then the title text, and the title's visibility follows from whether there is
 * text, an error message or a forced-visible title. Colors are chosen in priority order: disabled,
 * then error, then editing or selected, then normal. The text, editing and placeholder rects leave
 * a title band at the top and the selected line thickness at the bottom.
 */
#include "controls/FloatingLabelTextField.h"

#include "platform/ui/core/DisplayTraits.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/core/SystemColors.h"
#include "platform/ui/view/ViewAnimationOptions.h"

#include <QLocale>

namespace {

// Title band height when the title has no label to measure.
constexpr double kDefaultTitleHeight = 15.0;
// Added to one line of the field's font for the text area.
constexpr double kTextAreaPadding = 7.0;

}  // namespace

// The direction is read once, at construction; later changes need setIsLTRLanguage.
FloatingLabelTextField::FloatingLabelTextField(const ui::Rect& frame)
    : ui::TextField(frame),
      isLTRLanguage_(ui::userInterfaceLayoutDirection() == ui::LayoutDirection::leftToRight),
      placeholderColor_(ui::systemColor::lightGray()),
      titleFont_(ui::systemFont(13)),
      titleColor_(ui::systemColor::gray()),
      lineColor_(ui::systemColor::lightGray()),
      errorColor_(ui::systemColor::red()),
      disabledColor_(ui::systemColor::whiteLevel(0.88, 1.0)),
      selectedTitleColor_(ui::systemColor::blue()),
      selectedLineColor_(ui::systemColor::black()) {
    // The text runs over the whole width, as in a field without border.
    setTextInsets({});
    // The title label and the line view are installed before refreshColors, because every refresh
    // returns early while its view is null.
    setBorderStyle(ui::BorderStyle::none);
    installTitleLabel();
    installLineView();
    refreshColors();
    // Every edit triggers an animated refresh, so the title floats in with the first character
    // typed and out when the field is emptied.
    addTarget([this](ui::Control&) { editingChanged(); }, ui::ControlEvent::editingChanged);
    applyTextAlignment();
    // The frame was given before this class's geometry was in place.
    setNeedsLayout();
}

// This uppercases in the current default locale, whatever the field's own settings.
std::string FloatingLabelTextField::defaultTitleFormatter(const std::string& text) {
    return QLocale().toUpper(QString::fromStdString(text)).toStdString();
}

// ---- construction ----------------------------------------------------------------------

void FloatingLabelTextField::installTitleLabel() {
    auto label = std::make_unique<ui::Label>();
    label->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
    label->setFont(titleFont_);
    // The label starts transparent; refreshTitleVisibility fades it in.
    label->setAlpha(0);
    label->setTextColor(titleColor_);
    titleLabel_ = addSubview(std::move(label));
}

void FloatingLabelTextField::installLineView() {
    // The guard creates the line only once. The autoresizing mask below is reapplied on every
    // call.
    if (!lineView_) {
        auto line = std::make_unique<ui::View>();
        line->setUserInteractionEnabled(false);
        lineView_ = addSubview(std::move(line));
        // The default line is two device pixels thick: at scale 2 that is 1 point, and the
        // selected line is twice that. setLineHeight calls refreshLineView, so it must come after
        // the line is added.
        setLineHeight(2 * (1 / ui::mainScreenScale()));
        setSelectedLineHeight(2 * lineHeight());
    }
    lineView_->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleTopMargin);
}

// ---- properties ------------------------------------------------------------------------

void FloatingLabelTextField::setIsLTRLanguage(bool ltr) {
    isLTRLanguage_ = ltr;
    applyTextAlignment();
}

void FloatingLabelTextField::setTextColor(std::optional<QColor> color) {
    // A nullopt color means black, as chosen in refreshTextColor.
    cachedTextColor_ = color;
    refreshAppearance(false);
}

void FloatingLabelTextField::setPlaceholderColor(const QColor& color) {
    placeholderColor_ = color;
    refreshPlaceholder();
}

void FloatingLabelTextField::setPlaceholderFont(std::optional<QFont> font) {
    // A nullopt font means the placeholder uses the field's own font.
    placeholderFont_ = std::move(font);
    refreshPlaceholder();
}

void FloatingLabelTextField::setTitleFont(const QFont& font) {
    titleFont_ = font;
    refreshTitleLabel(false);
}

void FloatingLabelTextField::setTitleColor(const QColor& color) {
    titleColor_ = color;
    refreshTitleColor();
}

void FloatingLabelTextField::setLineColor(const QColor& color) {
    lineColor_ = color;
    refreshLineView();
}

void FloatingLabelTextField::setErrorColor(const QColor& color) {
    errorColor_ = color;
    refreshColors();
}

void FloatingLabelTextField::setLineErrorColor(std::optional<QColor> color) {
    lineErrorColor_ = color;
    refreshColors();
}

void FloatingLabelTextField::setTextErrorColor(std::optional<QColor> color) {
    textErrorColor_ = color;
    refreshColors();
}

void FloatingLabelTextField::setTitleErrorColor(std::optional<QColor> color) {
    titleErrorColor_ = color;
    refreshColors();
}

void FloatingLabelTextField::setDisabledColor(const QColor& color) {
    disabledColor_ = color;
    refreshAppearance(false);
    refreshPlaceholder();
}

void FloatingLabelTextField::setSelectedTitleColor(const QColor& color) {
    selectedTitleColor_ = color;
    refreshTitleColor();
}

void FloatingLabelTextField::setSelectedLineColor(const QColor& color) {
    selectedLineColor_ = color;
    refreshLineView();
}

void FloatingLabelTextField::setLineHeight(double points) {
    lineHeight_ = points;
    refreshLineView();
    update();
}

void FloatingLabelTextField::setSelectedLineHeight(double points) {
    selectedLineHeight_ = points;
    refreshLineView();
    update();
}

void FloatingLabelTextField::setErrorMessage(std::optional<std::string> message) {
    errorMessage_ = std::move(message);
    // An error change refreshes with animation; an empty message counts as no error (see
    // hasErrorText).
    refreshAppearance(true);
}

void FloatingLabelTextField::setSelectedTitle(std::optional<std::string> title) {
    selectedTitle_ = std::move(title);
    refreshAppearance(false);
}

void FloatingLabelTextField::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    refreshAppearance(false);
}

void FloatingLabelTextField::setText(const std::string& text) {
    ui::TextField::setText(text);
    refreshAppearance(false);
}

void FloatingLabelTextField::setPlaceholder(const std::string& placeholder) {
    ui::TextField::setPlaceholder(placeholder);
    update();
    refreshPlaceholder();
    refreshTitleLabel(false);
}

void FloatingLabelTextField::setSecureTextEntry(bool secure) {
    ui::TextField::setSecureTextEntry(secure);
    // The caret ends after the last character, whatever it was before.
    setSelectedTextRange({beginningOfDocument(), beginningOfDocument()});
    setSelectedTextRange({endOfDocument(), endOfDocument()});
}

void FloatingLabelTextField::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    refreshTitleColor();
    refreshLineView();
}

void FloatingLabelTextField::setSelected(bool selected) {
    ui::TextField::setSelected(selected);
    refreshAppearance(true);
}

void FloatingLabelTextField::setEnabled(bool enabled) {
    ui::TextField::setEnabled(enabled);
    refreshAppearance(false);
    refreshPlaceholder();
}

// ---- state -----------------------------------------------------------------------------

bool FloatingLabelTextField::isEditingOrSelected() const { return isEditing() || isSelected(); }

bool FloatingLabelTextField::hasErrorText() const { return errorMessage_ && !errorMessage_->empty(); }

// setTitleVisibility can keep the title shown on an empty field with no error.
bool FloatingLabelTextField::shouldShowTitle() const { return hasText() || hasErrorText() || titleVisible_; }

// ---- refreshes -------------------------------------------------------------------------

void FloatingLabelTextField::refreshAppearance(bool animated) {
    refreshColors();
    refreshLineView();
    refreshTitleLabel(animated);
}

void FloatingLabelTextField::refreshColors() {
    refreshLineColor();
    refreshTitleColor();
    refreshTextColor();
}

void FloatingLabelTextField::refreshLineColor() {
    if (!lineView_) return;
    // Order decides priority: a disabled field shows the disabled color even when it has an error.
    if (!isEnabled()) lineView_->setBackgroundColor(disabledColor_);
    else if (hasErrorText()) lineView_->setBackgroundColor(lineErrorColor_.value_or(errorColor_));
    else lineView_->setBackgroundColor(isEditingOrSelected() ? selectedLineColor_ : lineColor_);
}

void FloatingLabelTextField::refreshTitleColor() {
    if (!titleLabel_) return;
    if (!isEnabled()) titleLabel_->setTextColor(disabledColor_);
    else if (hasErrorText()) titleLabel_->setTextColor(titleErrorColor_.value_or(errorColor_));
    else if (isEditingOrSelected() || isHighlighted()) titleLabel_->setTextColor(selectedTitleColor_);
    else titleLabel_->setTextColor(titleColor_);
}

void FloatingLabelTextField::refreshTextColor() {
    if (!isEnabled()) ui::TextField::setTextColor(disabledColor_);
    else if (hasErrorText()) ui::TextField::setTextColor(textErrorColor_.value_or(errorColor_));
    else ui::TextField::setTextColor(cachedTextColor_.value_or(ui::systemColor::black()));
}

void FloatingLabelTextField::refreshLineView() {
    if (!lineView_) return;
    lineView_->setFrame(lineViewFrame(bounds(), isEditingOrSelected()));
    refreshLineColor();
}

void FloatingLabelTextField::refreshTitleLabel(bool animated) {
    if (!titleLabel_) return;
    std::optional<std::string> chosen;
    const std::optional<std::string> placeholderText =
        attributedPlaceholder() ? std::optional<std::string>(placeholder()) : std::nullopt;
    if (hasErrorText()) {
        chosen = errorMessage_;
    } else if (isEditingOrSelected()) {
        // The fallback order is selected title, then title, then placeholder. A focused field with
        // only the title "Email" shows "Email".
        chosen = selectedTitle_ ? selectedTitle_ : title_ ? title_ : placeholderText;
    } else {
        chosen = title_ ? title_ : placeholderText;
    }
    // The formatter runs only on a chosen text; no choice gives an empty label.
    titleLabel_->setText(chosen && titleFormatter_ ? titleFormatter_(*chosen) : chosen.value_or(std::string()));
    titleLabel_->setFont(titleFont_);
    refreshTitleVisibility(animated);
}

void FloatingLabelTextField::refreshTitleVisibility(bool animated, std::function<void(bool)> completion) {
    if (!titleLabel_) return;
    const bool show = shouldShowTitle();
    const double alpha = show ? 1.0 : 0.0;
    const ui::Rect frame = titleLabelFrame(bounds(), show);
    // The QPointer makes the update block do nothing if the label is destroyed before an animation
    // runs it.
    QPointer<ui::Label> label(titleLabel_);
    auto updateBlock = [label, alpha, frame] {
        if (!label) return;
        label->setAlpha(alpha);
        label->setFrame(frame);
    };
    if (animated) {
        const double duration = show ? titleFadeInDuration() : titleFadeOutDuration();
        ui::View::animate(duration, 0, ui::viewAnimationOption::fromRaw(ui::viewAnimationOption::curveEaseOut),
                          updateBlock, std::move(completion));
    } else {
        updateBlock();
        // Without animation, the completion is called at once with true.
        if (completion) completion(true);
    }
}

void FloatingLabelTextField::setTitleVisibility(bool visible, bool animated, std::function<void(bool)> completion) {
    // An unchanged value returns here without calling the completion.
    if (titleVisible_ == visible) return;
    titleVisible_ = visible;
    refreshTitleColor();
    refreshTitleVisibility(animated, std::move(completion));
}

void FloatingLabelTextField::refreshPlaceholder() {
    // Nothing is restyled while the placeholder is not attributed.
    if (!attributedPlaceholder()) return;
    const QFont font = placeholderFont_.value_or(this->font());
    const QColor color = isEnabled() ? placeholderColor_ : disabledColor_;
    setAttributedPlaceholder(ui::AttributedString{placeholder(), {color, font}});
}

void FloatingLabelTextField::applyTextAlignment() {
    const ui::TextAlignment alignment = isLTRLanguage_ ? ui::TextAlignment::left : ui::TextAlignment::right;
    setTextAlignment(alignment);
    if (titleLabel_) titleLabel_->setTextAlignment(alignment);
}

// ---- geometry --------------------------------------------------------------------------

double FloatingLabelTextField::titleLabelHeight() const {
    // The band height is one line of the title font, or 15 when there is no label.
    return titleLabel_ ? ui::lineHeight(titleLabel_->font()) : kDefaultTitleHeight;
}

double FloatingLabelTextField::textAreaHeight() const { return ui::lineHeight(font()) + kTextAreaPadding; }

ui::Rect FloatingLabelTextField::titleLabelFrame(const ui::Rect& bounds, bool editing) const {
    const double height = titleLabelHeight();
    // A hidden title sits one band lower (with height 16, at y 16), so showing it slides it up to
    // y 0 as it fades in.
    return ui::Rect(0, editing ? 0 : height, bounds.width(), height);
}

ui::Rect FloatingLabelTextField::lineViewFrame(const ui::Rect& bounds, bool editing) const {
    const double thickness = editing ? selectedLineHeight_ : lineHeight_;
    // The line is bottom-aligned and thickens while editing or selected.
    return ui::Rect(0, bounds.height() - thickness, bounds.width(), thickness);
}

ui::Rect FloatingLabelTextField::textRectForBounds(const ui::Rect& bounds) const {
    const ui::Rect own = ui::TextField::textRectForBounds(bounds);
    const double title = titleLabelHeight();
    // The title band and the selected line thickness are always subtracted, so the text does not
    // jump when focus changes: an own height of 50 with a band of 16 and a line of 1 leaves 33.
    return ui::Rect(own.x(), title, own.width(), own.height() - title - selectedLineHeight_);
}

ui::Rect FloatingLabelTextField::editingRectForBounds(const ui::Rect& bounds) const {
    const ui::Rect own = ui::TextField::editingRectForBounds(bounds);
    const double title = titleLabelHeight();
    return ui::Rect(own.x(), title, own.width(), own.height() - title - selectedLineHeight_);
}

ui::Rect FloatingLabelTextField::placeholderRectForBounds(const ui::Rect& bounds) const {
    const double title = titleLabelHeight();
    // Unlike the text rects, this ignores the base rect and spans the full width from x 0.
    return ui::Rect(0, title, bounds.width(), bounds.height() - title - selectedLineHeight_);
}

ui::Size FloatingLabelTextField::intrinsicContentSize() const {
    // The height is one title line, plus one line of the field's font, plus 7 points of padding;
    // the width is the current width.
    return ui::Size(bounds().width(), titleLabelHeight() + textAreaHeight());
}

// ---- editing and layout ----------------------------------------------------------------

void FloatingLabelTextField::editingChanged() { refreshAppearance(true); }

bool FloatingLabelTextField::becomeFirstResponder() {
    // The refresh comes after the base call so that isEditing reflects the new state. The result
    // is passed on even when focus was refused.
    const bool result = ui::TextField::becomeFirstResponder();
    refreshAppearance(true);
    return result;
}

bool FloatingLabelTextField::resignFirstResponder() {
    const bool result = ui::TextField::resignFirstResponder();
    refreshAppearance(true);
    return result;
}

void FloatingLabelTextField::layoutSubviews() {
    ui::TextField::layoutSubviews();
    // Interface Builder rendering forces the raised title position and the selected line
    // thickness.
    if (titleLabel_) titleLabel_->setFrame(titleLabelFrame(bounds(), shouldShowTitle() || renderingInInterfaceBuilder_));
    if (lineView_) lineView_->setFrame(lineViewFrame(bounds(), isEditingOrSelected() || renderingInInterfaceBuilder_));
}

void FloatingLabelTextField::prepareForInterfaceBuilder() {
    setBorderStyle(ui::BorderStyle::none);
    // setSelected already runs an animated refresh; the flag is set after it, and the refresh
    // below applies the flag.
    setSelected(true);
    renderingInInterfaceBuilder_ = true;
    refreshAppearance(false);
    invalidateIntrinsicContentSize();
}
