#pragma once

#include <QColor>
#include <QImage>

class QPainter;

namespace ui {

class View;

// A drop shadow of some content: the content's alpha, blurred by `radius` points, filled with
// `color` at `opacity`. The result is larger than the content by `padding` on every side.
struct ShadowImage {
    QImage image;
    int padding = 0;
};
ShadowImage makeShadow(const QImage& content, const QColor& color, double opacity, double radius);

// Paints the shadows of a view's visible subviews whose layer has one, each under its
// subview (a superview draws them, since a view cannot draw outside its own rectangle).
// The shadow takes the shape of what the subview draws, its subviews included.
void paintSubviewShadows(QPainter& painter, View& superview);
// True when paintSubviewShadows would paint a shadow for one of the view's subviews.
bool hasSubviewShadows(const View& superview);

}  // namespace ui
