#pragma once

#include <QImage>

#include <functional>
#include <string>

namespace ui {

// An image of the application's bundle, by its name: looked up among the images the app
// registered and in the Qt resources under ":/images/" (.png, .jpg, .svg). A null image
// when there is none of that name.
QImage imageNamed(const std::string& name);
// Makes an image available under a name (the app registers its bundled artwork at start).
void registerImage(const std::string& name, const QImage& image);
// Makes an image available under a name, drawn by `draw` when it is first asked for (on the
// thread that asks, once): artwork that takes milliseconds to draw costs the launch nothing
// until a screen shows it.
void registerImage(const std::string& name, std::function<QImage()> draw);
// Registers every image file (.png, .jpg, .svg) of a folder under its name without the
// extension; returns how many it registered.
int registerImagesFromDirectory(const std::string& directory);
// What the image of that name shows, for a screen reader: `imageNamed` gives it with the
// image, and a button that shows only an image is named by it ("Visto").
void setAccessibilityLabelForImageNamed(const std::string& name, const std::string& label);
std::string imageAccessibilityLabel(const QImage& image);

}  // namespace ui
