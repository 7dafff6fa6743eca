#pragma once

class QWidget;

namespace ui {

// The control a screen that appears gives the focus: the first stop of its chain outside the
// navigation and tab bars that is not a picker (the wheel over a picker turns it once it has
// the focus, and arriving on a screen changes no setting); none when there is none.
QWidget* firstUsefulControl(QWidget& scope);

}  // namespace ui
