#pragma once

namespace ui {

// A view whose text the user edits (TextField is the one), as `View::endEditing` ends it.
class TextEditing {
public:
    virtual bool isEditing() const = 0;
    // Ends the editing; answers whether the view gave up the keyboard.
    virtual bool resignFirstResponder() = 0;

protected:
    ~TextEditing() = default;
};

}  // namespace ui
