#pragma once

#include <QColor>
#include <QFont>

#include <optional>
#include <string>

namespace ui {

// Drawing attributes of a run of text; an attribute that is not set takes the drawer's own.
struct TextAttributes {
    std::optional<QColor> foregroundColor;
    std::optional<QFont> font;
};

// A text with one set of attributes over its whole length.
struct AttributedString {
    std::string string;
    TextAttributes attributes;
};

}  // namespace ui
