/*
 * Adds a leading icon to the floating-label field, drawn either as a text glyph in a label or as
 * an image in an image view. The constructor creates both views as subviews, and the icon type
 * only decides which one is hidden, so the image, font and text setters can update their view at
 * any time; they log a warning when the value will not show under the current type. Every text,
 * editing and placeholder rect from the base is narrowed by the icon width plus its left margin,
 * and layoutSubviews places both icon views after the base layout. The glyph colour is recomputed
 * each time refreshColors runs.
 */
#include "controls/FloatingLabelTextFieldWithIcon.h"

#include "platform/foundation/Log.h"
#include "platform/ui/core/SystemColors.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Flexible right margin and flexible top margin.
constexpr unsigned kIconAutoresizing = ui::autoresizing::flexibleRightMargin | ui::autoresizing::flexibleTopMargin;

}  // namespace

FloatingLabelTextFieldWithIcon::FloatingLabelTextFieldWithIcon(const ui::Rect& frame)
    : FloatingLabelTextField(frame), iconColor_(ui::systemColor::gray()), selectedIconColor_(ui::systemColor::gray()) {
    // Both views must exist before refreshIconVisibility, which uses both pointers directly.
    installIconLabel();
    installIconImageView();
    refreshIconVisibility();
    // The base placed the text before the icon's room was known.
    setNeedsLayout();
}

// Delegating means both views already exist here, so only the type and the visibility are set
// again.
FloatingLabelTextFieldWithIcon::FloatingLabelTextFieldWithIcon(const ui::Rect& frame, IconType type)
    : FloatingLabelTextFieldWithIcon(frame) {
    iconType_ = type;
    // Without this call the glyph label, shown for the default font type, would stay visible for
    // an image icon.
    refreshIconVisibility();
}

void FloatingLabelTextFieldWithIcon::installIconLabel() {
    auto label = std::make_unique<ui::Label>();
    label->setBackgroundColor(ui::systemColor::clear());
    label->setTextAlignment(ui::TextAlignment::center);
    label->setAutoresizingMask(kIconAutoresizing);
    iconLabel_ = addSubview(std::move(label));
    // The colour members are set in the initializer list, so they are ready before this first
    // colour pass.
    refreshIconLabelColor();
}

void FloatingLabelTextFieldWithIcon::installIconImageView() {
    auto image = std::make_unique<ui::ImageView>();
    image->setBackgroundColor(ui::systemColor::clear());
    image->setContentMode(ui::ContentMode::scaleAspectFit);
    image->setAutoresizingMask(kIconAutoresizing);
    iconImageView_ = addSubview(std::move(image));
}

// ---- properties --------------------------------------------------------------------------------

void FloatingLabelTextFieldWithIcon::setIconType(IconType type) {
    iconType_ = type;
    refreshIconVisibility();
}

void FloatingLabelTextFieldWithIcon::setIconTypeValue(int value) {
    // Example: 1 gives image, while 0, 2 or -1 all give font.
    setIconType(value == static_cast<int>(IconType::image) ? IconType::image : IconType::font);
}

void FloatingLabelTextFieldWithIcon::setIconImage(const QImage& image) {
    // The value is still stored, so switching the type to image later shows it.
    if (iconType_ == IconType::font)
        console::line("WARNING - Did set iconImage when the iconType is set to IconType.font. The image will not be displayed.");
    iconImage_ = image;
    if (iconImageView_) iconImageView_->setImage(iconImage_);
}

void FloatingLabelTextFieldWithIcon::setIconFont(std::optional<QFont> font) {
    iconFont_ = std::move(font);
    // An empty font leaves the label's current font as it is.
    if (iconLabel_ && iconFont_) iconLabel_->setFont(*iconFont_);
}

void FloatingLabelTextFieldWithIcon::setIconText(std::optional<std::string> text) {
    if (iconType_ == IconType::image)
        console::line(
            "WARNING - Did set iconText when the iconType is set to IconType.image. The icon with the specified text will not be displayed.");
    iconText_ = std::move(text);
    // An empty text clears the label.
    if (iconLabel_) iconLabel_->setText(iconText_.value_or(std::string()));
}

void FloatingLabelTextFieldWithIcon::setIconColor(const QColor& color) {
    iconColor_ = color;
    refreshIconLabelColor();
}

void FloatingLabelTextFieldWithIcon::setSelectedIconColor(const QColor& color) {
    selectedIconColor_ = color;
    refreshIconLabelColor();
}

void FloatingLabelTextFieldWithIcon::setIconWidth(double width) {
    iconWidth_ = width;
    layoutIconViews();
}

void FloatingLabelTextFieldWithIcon::setIconMarginLeft(double margin) {
    iconMarginLeft_ = margin;
    layoutIconViews();
}

void FloatingLabelTextFieldWithIcon::setIconMarginBottom(double margin) {
    iconMarginBottom_ = margin;
    layoutIconViews();
}

void FloatingLabelTextFieldWithIcon::setIconRotationDegrees(double degrees) {
    iconRotationDegrees_ = degrees;
    // Example: 90 degrees gives 90 × π / 180 = π/2 radians. Both views turn, including the hidden
    // one, so switching the type keeps the rotation.
    const auto turn = ui::AffineTransform::makeRotation((iconRotationDegrees_ * kPi) / 180);
    iconLabel_->setTransform(turn);
    iconImageView_->setTransform(turn);
}

// ---- state -------------------------------------------------------------------------------------

void FloatingLabelTextFieldWithIcon::refreshColors() {
    FloatingLabelTextField::refreshColors();
    refreshIconLabelColor();
}

void FloatingLabelTextFieldWithIcon::refreshIconVisibility() {
    const bool image = iconType_ == IconType::image;
    // Exactly one of the two views is visible at any time.
    iconLabel_->setHidden(image);
    iconImageView_->setHidden(!image);
}

void FloatingLabelTextFieldWithIcon::refreshIconLabelColor() {
    if (!iconLabel_) return;
    // Disabled wins over error, and error over editing: a disabled field with an error message
    // shows disabledColor.
    if (!isEnabled()) iconLabel_->setTextColor(disabledColor());
    else if (hasErrorText()) iconLabel_->setTextColor(errorColor());
    else iconLabel_->setTextColor(isEditingOrSelected() ? selectedIconColor() : iconColor());
}

// ---- geometry ----------------------------------------------------------------------------------

ui::Rect FloatingLabelTextFieldWithIcon::narrowed(const ui::Rect& rect) const {
    // Left to right, the text starts after the icon; right to left, the icon is on the right
    // and the text keeps its start.
    const double room = iconWidth() + iconMarginLeft();
    // Example with the defaults (width 20, margin 4, so room 24) and a rect at x 0 with width 200:
    // left to right gives x 24 and width 176; right to left gives x 0 and width 176.
    ui::Rect r = rect;
    if (isLTRLanguage()) r.moveLeft(r.x() + room);
    r.setWidth(r.width() - room);
    return r;
}

ui::Rect FloatingLabelTextFieldWithIcon::textRectForBounds(const ui::Rect& bounds) const {
    // The icon's room is taken from whatever rect the base computes, title and line space
    // included.
    return narrowed(FloatingLabelTextField::textRectForBounds(bounds));
}

ui::Rect FloatingLabelTextFieldWithIcon::editingRectForBounds(const ui::Rect& bounds) const {
    return narrowed(FloatingLabelTextField::editingRectForBounds(bounds));
}

ui::Rect FloatingLabelTextFieldWithIcon::placeholderRectForBounds(const ui::Rect& bounds) const {
    return narrowed(FloatingLabelTextField::placeholderRectForBounds(bounds));
}

void FloatingLabelTextFieldWithIcon::layoutSubviews() {
    // The base lays out first, so the icon frames use the final bounds.
    FloatingLabelTextField::layoutSubviews();
    layoutIconViews();
}

void FloatingLabelTextFieldWithIcon::layoutIconViews() {
    // Returns early until both views exist.
    if (!iconLabel_ || !iconImageView_) return;
    const double height = textAreaHeight();
    const ui::Rect b = bounds();
    const double x = isLTRLanguage() ? 0 : b.width() - iconWidth();
    // Example: bounds 200 × 40, text area height 20 and bottom margin 4 give y = 40 − 20 − 4 = 16;
    // x is 0 left to right and 200 − 20 = 180 right to left.
    const ui::Rect frame(x, b.height() - height - iconMarginBottom(), iconWidth(), height);
    iconLabel_->setFrame(frame);
    iconImageView_->setFrame(frame);
}
