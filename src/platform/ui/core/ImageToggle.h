#pragma once

#include <QImage>

#include <optional>
#include <string>

namespace ui {

// The image of that name is one state of a toggle named `label` (the seen eye: "Visto",
// checked or not): a button that shows only it is a toggle button in that state (Image.cpp
// keeps it with the image, as it keeps an image's label).
void setAccessibilityToggleForImageNamed(const std::string& name, const std::string& label, bool checked);
// The toggle state an image stands for, if it is one.
std::optional<bool> imageAccessibilityChecked(const QImage& image);

}  // namespace ui
