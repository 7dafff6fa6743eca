#pragma once

#include "platform/ui/core/Theme.h"

#include <memory>
#include <string>

namespace ui {
class Button;
class Label;
}  // namespace ui

// The labels and text buttons the media screens and their cells build their scenes from.

// A label in the theme's `font` and `color`, showing up to `lines` lines (0: no limit).
std::unique_ptr<ui::Label> makeThemedLabel(const ui::theme::FontToken& font, const ui::theme::ColorToken& color,
                                           int lines = 1);
// A text button titled `title` in the accent colour and the buttons' font.
std::unique_ptr<ui::Button> makeAccentButton(const std::string& title);
