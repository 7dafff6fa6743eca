#pragma once

#include "platform/ui/core/Geometry.h"

#include <QImage>

#include <string>

namespace ui {

class View;
class ViewController;

// Draws a view (with its subviews) into an image of its size, at the given scale.
QImage renderToImage(View& view, double scale = 1);
// Draws a screen's root view at the size it has (loading the view when needed). Running
// animations are drawn as they stand on the shared clock.
QImage renderToImage(ViewController& controller, double scale = 1);
// The same, written as a PNG file; false when the file could not be written.
bool renderToPng(ViewController& controller, const std::string& path, double scale = 1);

}  // namespace ui
