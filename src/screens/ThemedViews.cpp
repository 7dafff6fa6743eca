/*
 * Builds the label and accent button the header declares: each resolves its theme tokens to a
 * concrete font and colour and hands back a new view the caller owns.
 */
#include "screens/ThemedViews.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

std::unique_ptr<ui::Label> makeThemedLabel(const ui::theme::FontToken& font, const ui::theme::ColorToken& color,
                                           int lines) {
    auto label = std::make_unique<ui::Label>();
    label->setFont(ui::theme::font(font));
    label->setTextColor(ui::theme::color(color));
    label->setNumberOfLines(lines);
    return label;
}

std::unique_ptr<ui::Button> makeAccentButton(const std::string& title) {
    auto button = std::make_unique<ui::Button>();
    button->setTitle(title);
    // Fixed tokens, so every accent button shares one look.
    button->setTitleColor(ui::theme::color(ui::theme::accent));
    button->setTitleFont(ui::theme::font(ui::theme::buttonTitle));
    return button;
}
