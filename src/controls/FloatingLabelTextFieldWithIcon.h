#pragma once

#include "controls/FloatingLabelTextField.h"
#include "platform/ui/controls/ImageView.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <string>

// What the icon of a field is drawn with.
enum class IconType : std::uint8_t {
    font = 0,   // a text glyph in the icon label
    image = 1,  // an image in the icon image view
};

// A floating-label field with an icon at its leading edge (left in left-to-right layout,
// right in right-to-left), as tall as the text area and `iconMarginBottom` above the bottom
// edge. Both icon views always exist; the icon type decides which one shows. The text,
// editing and placeholder areas leave room for the icon and a margin. The glyph's colour
// follows the field's state.
class FloatingLabelTextFieldWithIcon : public FloatingLabelTextField {
    Q_OBJECT
    Q_PROPERTY(int iconTypeValue READ iconTypeValue WRITE setIconTypeValue)
    Q_PROPERTY(QImage iconImage READ iconImage WRITE setIconImage)
    Q_PROPERTY(QColor iconColor READ iconColor WRITE setIconColor)
    Q_PROPERTY(QColor selectedIconColor READ selectedIconColor WRITE setSelectedIconColor)
    Q_PROPERTY(double iconWidth READ iconWidth WRITE setIconWidth)
    Q_PROPERTY(double iconMarginLeft READ iconMarginLeft WRITE setIconMarginLeft)
    Q_PROPERTY(double iconMarginBottom READ iconMarginBottom WRITE setIconMarginBottom)
    Q_PROPERTY(double iconRotationDegrees READ iconRotationDegrees WRITE setIconRotationDegrees)
public:
    explicit FloatingLabelTextFieldWithIcon(const ui::Rect& frame = {});
    FloatingLabelTextFieldWithIcon(const ui::Rect& frame, IconType type);

    IconType iconType() const { return iconType_; }
    void setIconType(IconType type);
    // The icon type as a number: 1 is an image, anything else a glyph.
    int iconTypeValue() const { return static_cast<int>(iconType_); }
    void setIconTypeValue(int value);
    ui::ImageView* iconImageView() const { return iconImageView_; }
    ui::Label* iconLabel() const { return iconLabel_; }
    QImage iconImage() const { return iconImage_; }
    void setIconImage(const QImage& image);
    std::optional<QFont> iconFont() const { return iconFont_; }
    void setIconFont(std::optional<QFont> font);
    std::optional<std::string> iconText() const { return iconText_; }
    void setIconText(std::optional<std::string> text);
    QColor iconColor() const { return iconColor_; }
    void setIconColor(const QColor& color);
    QColor selectedIconColor() const { return selectedIconColor_; }
    void setSelectedIconColor(const QColor& color);
    double iconWidth() const { return iconWidth_; }
    void setIconWidth(double width);
    double iconMarginLeft() const { return iconMarginLeft_; }
    void setIconMarginLeft(double margin);
    double iconMarginBottom() const { return iconMarginBottom_; }
    void setIconMarginBottom(double margin);
    double iconRotationDegrees() const { return iconRotationDegrees_; }
    // Turns both icon views by the angle.
    void setIconRotationDegrees(double degrees);

    void refreshColors() override;
    void refreshIconVisibility();
    void refreshIconLabelColor();
    void layoutIconViews();

    ui::Rect textRectForBounds(const ui::Rect& bounds) const override;
    ui::Rect editingRectForBounds(const ui::Rect& bounds) const override;
    ui::Rect placeholderRectForBounds(const ui::Rect& bounds) const override;
    void layoutSubviews() override;

private:
    void installIconLabel();
    void installIconImageView();
    // The room the icon takes from the text areas.
    ui::Rect narrowed(const ui::Rect& rect) const;

    IconType iconType_ = IconType::font;
    ui::ImageView* iconImageView_ = nullptr;  // owned as a subview
    QImage iconImage_;
    ui::Label* iconLabel_ = nullptr;  // owned as a subview
    std::optional<QFont> iconFont_;
    std::optional<std::string> iconText_;
    QColor iconColor_;
    QColor selectedIconColor_;
    double iconWidth_ = 20;
    double iconMarginLeft_ = 4;
    double iconMarginBottom_ = 4;
    double iconRotationDegrees_ = 0;
};
