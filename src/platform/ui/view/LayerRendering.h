#pragma once

class QPainter;

namespace ui {

class Layer;
class View;

// Paints the sublayers of a layer, back to front, each with its view's frame, background,
// corner radius, opacity, transforms and mask, and their own sublayers inside.
void paintSublayers(QPainter& painter, const Layer& layer);

// Draws the view through its transforms and animated opacity while it has any (a graphics
// effect on the view's widget), and plainly again once it has none.
void refreshLayerEffect(View& view);

}  // namespace ui
