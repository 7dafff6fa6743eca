#pragma once

#include "platform/ui/view/View.h"

#include <string>

namespace ui {

class ImageView;
class Label;

// A row of a table. The built-in styles carry a text label, and (subtitle, value1, value2)
// a detail label; subclasses put their own views into contentView().
class TableViewCell : public View {
    Q_OBJECT
public:
    enum class Style { defaultStyle, value1, value2, subtitle };
    enum class AccessoryType { none, disclosureIndicator, checkmark };
    enum class SelectionStyle { none, defaultStyle };

    explicit TableViewCell(Style style = Style::defaultStyle, std::string reuseIdentifier = {});

    Style style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    View* contentView() const { return content_; }
    Label* textLabel() const { return text_; }
    // Null for the default style, which has no detail label.
    Label* detailTextLabel() const { return detail_; }
    ImageView* imageView() const { return image_; }
    AccessoryType accessoryType() const { return accessory_; }
    void setAccessoryType(AccessoryType type);
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }

    // The table draws a separator line under the row unless its separator style is none.
    bool showsSeparator() const { return separator_; }
    void setShowsSeparator(bool shows);
    // The size the cell's own labels and image need within `target` (what its content view
    // reports as its fitting size); subclasses with content of their own may say otherwise.
    virtual Size contentFittingSize(Size target, float horizontalPriority, float verticalPriority) const;

    virtual void prepareForReuse() {}
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);

    void layoutSubviews() override;

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;
    void draw(QPainter& painter) override;

private:
    Style style_;
    std::string reuseIdentifier_;
    View* content_ = nullptr;
    Label* text_ = nullptr;
    Label* detail_ = nullptr;
    ImageView* image_ = nullptr;
    AccessoryType accessory_ = AccessoryType::none;
    SelectionStyle selectionStyle_ = SelectionStyle::defaultStyle;
    bool selected_ = false;
    bool separator_ = false;
};

}  // namespace ui
