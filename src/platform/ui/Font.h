#pragma once

#include <QFont>

// Fonts by size in points, in the system family.
namespace ui {

QFont systemFont(double points);
QFont boldSystemFont(double points);

}  // namespace ui
