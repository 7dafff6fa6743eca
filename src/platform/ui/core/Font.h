#pragma once

#include <QFont>

#include <future>

// Fonts by size in points, in the system family.
namespace ui {

QFont systemFont(double points);
QFont boldSystemFont(double points);
QFont italicSystemFont(double points);

// The size a font was made with, in points.
double pointSize(const QFont& font);
// The distance from one line of text to the next in this font, in points.
double lineHeight(const QFont& font);

// Loads the system's font configuration (its files and caches, about ten milliseconds) on a
// thread of its own; the future is ready once it is loaded. Begun before the toolkit connects
// to the display, it spares the first screen's first font that wait on the main thread.
std::future<void> preloadFontConfiguration();

}  // namespace ui
