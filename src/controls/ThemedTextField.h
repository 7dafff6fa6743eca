#pragma once

#include "controls/FloatingLabelTextField.h"

// The app's floating-label text field: 60 points tall, an 18-point system font with an
// italic placeholder, white text, title and underline, the cyan accent while editing or
// selected, and red for errors. The theme is applied once, when the field is created;
// later assignments replace it.
class ThemedTextField : public FloatingLabelTextField {
    Q_OBJECT
public:
    explicit ThemedTextField(const ui::Rect& frame = {});

    // The accent of the title and the underline while the field is editing or selected.
    static QColor accentColor();

protected:
    virtual void setup();
};
