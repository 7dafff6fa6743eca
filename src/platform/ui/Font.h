#pragma once

#include <QFont>

// Fonts by size in points, in the system family.
namespace ui {

QFont systemFont(double points);
QFont boldSystemFont(double points);
QFont italicSystemFont(double points);

// The size a font was made with, in points.
double pointSize(const QFont& font);
// The distance from one line of text to the next in this font, in points.
double lineHeight(const QFont& font);

}  // namespace ui
